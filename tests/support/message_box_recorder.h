#pragma once
// Catches the engine's message boxes during a test instead of showing them.

#include <string>
#include <vector>

#include "system/platform/platform.h"

struct RecordedBox {
    std::string title;
    std::string text;
    platform::BoxIcon icon;
    bool owned;  // shown with an owner window
};

class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<RecordedBox>& boxes() const;
};

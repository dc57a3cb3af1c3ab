#pragma once
// What a program under test writes to a FILE* (its one-line reports), kept
// in memory and read back whole or line by line.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testeditor {

class CapturedLines {
public:
    CapturedLines() : file_(open_memstream(&buffer_, &size_)) {}
    ~CapturedLines() {
        std::fclose(file_);
        std::free(buffer_);
    }
    CapturedLines(const CapturedLines&) = delete;
    CapturedLines& operator=(const CapturedLines&) = delete;

    std::FILE* File() { return file_; }
    std::string Text() {
        std::fflush(file_);
        return std::string(buffer_, size_);
    }
    // Each line without its end; a last line without one is marked.
    std::vector<std::string> Get() {
        const std::string text = Text();
        std::vector<std::string> lines;
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                lines.push_back(text.substr(start) + "<no line end>");
                break;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

}  // namespace testeditor

#pragma once
// The setup dialog as a native window. It lives apart from platform.h: it
// is built on the desktop's own toolkit (GTK), which only the programs that
// offer the dialog link. Implemented in setup_dialog_gtk.cpp.

#include "system/setup/setup_dialog_model.h"

namespace platform {

// Shows dialog 101 for `dialog`: modal, no owner, centred on the desktop as
// its initialisation message says, until SetupDialogProc ends it. Main
// thread, before RegisterWindowClass: on return the dialog window is
// destroyed and every event it caused has been handled, so the engine's own
// window system starts on a quiet display. Returns the dialog's result, or
// -1 when no display could be opened (the reason goes to standard error).
int RunSetupDialog(setup::SetupDialog& dialog);

}  // namespace platform

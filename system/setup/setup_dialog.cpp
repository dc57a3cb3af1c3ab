// The setup dialog offered before the engine starts.

#include "system/setup/setup_dialog_window.h"
#include "system/setup/setup_dialog_model.h"
#include "system/system.h"

// Main thread, before Init: the dialog's toolkit must have the display
// before the engine's window system takes it. Fills the dialog from
// `settings`; 1 when "&Go!" wrote the choices into it, 0 after "E&xit" or the
// close box (the record unchanged), -1 when no display could be opened.
int System::ShowSetupDialog(Settings* settingsRecord) {
    callerSettings = settingsRecord;
    setup::SetupDialog dialog(callerSettings);
    return platform::RunSetupDialog(dialog);
}

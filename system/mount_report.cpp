#include "system/mount_report.h"

#include "system/platform/platform.h"
#include "vfs/file_system.h"

void ReportMountError(const FileSystem& fileSystem) {
    if (fileSystem.mountError == MountError::None) return;
    platform::MessageBox(nullptr, kMountErrorTitle, MountErrorText(fileSystem.mountError), platform::BoxIcon::Error);
}

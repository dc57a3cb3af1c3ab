#pragma once
// Tells the user why a mount failed: the file system only records it.

class FileSystem;

// Shows the error box of the file system's last failed mount (nothing when
// the mount succeeded). Modal: returns when the box is closed.
void ReportMountError(const FileSystem& fileSystem);

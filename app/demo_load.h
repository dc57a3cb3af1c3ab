#pragma once
// Everything the demo loads before its first phase except the texture
// cache: the data file, the six pictures under their GL names
// (picture_names.h), the main music (started at once), and the four scenes
// attached, loaded and precalculated. Render thread, GL context current.
void DemoLoad();

// The data file DemoLoad mounts: demo::kDataFile in the working directory
// unless a program chose another before the run.
void SetDemoDataFile(const char* path);
// The data file chosen (SetDemoDataFile), or demo::kDataFile.
const char* DemoDataFile();

#pragma once
// Everything the demo loads before its first phase except the texture
// cache: the data file, the six pictures under their GL names
// (picture_names.h), the main music (started at once), and the four scenes
// attached, loaded and precalculated. Render thread, GL context current.
void DemoLoad();

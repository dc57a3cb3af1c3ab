// Starts SDL's event subsystem, sends user events through its queue and
// reads them back, and prints SDL's version and what came back, so the
// WebAssembly SDL2 can be compared with the native one (no window and no
// sound device: the probe runs under node as well as natively).
//
//   sdl2_probe COUNT
//
// Exit code 1 when SDL cannot start or an event is lost or changed.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int count = argc == 2 ? std::atoi(argv[1]) : 0;
    if (count < 1 || count > 1000) {
        std::fprintf(stderr, "usage: sdl2_probe COUNT (1..1000)\n");
        return 1;
    }
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "sdl2_probe: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    const Uint32 type = SDL_RegisterEvents(1);
    for (int i = 0; i < count; ++i) {
        SDL_Event e{};
        e.type = type;
        e.user.code = i * 7;
        if (SDL_PushEvent(&e) != 1) {
            std::fprintf(stderr, "sdl2_probe: SDL_PushEvent: %s\n", SDL_GetError());
            return 1;
        }
    }
    long sum = 0;
    int got = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type != type) continue;
        if (e.user.code != got * 7) {
            std::fprintf(stderr, "sdl2_probe: event %d came back as %d\n", got, e.user.code);
            return 1;
        }
        sum += e.user.code;
        ++got;
    }
    SDL_version v;
    SDL_GetVersion(&v);
    SDL_Quit();
    std::printf("SDL %d.%d.%d events %d sum %ld\n", v.major, v.minor, v.patch, got, sum);
    return got == count ? 0 : 1;
}

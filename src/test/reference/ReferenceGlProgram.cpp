// The reference program of the start-up benchmark: opens its window, draws its first
// frame, says so on standard output and ends.
#include "support/MinimalGlRenderer.h"

#include <cstdio>

int main() {
    MinimalGlRenderer renderer;
    if (!renderer.open(320, 180)) {
        fprintf(stderr, "reference: could not open its window: %s\n", SDL_GetError());
        return 1;
    }
    renderer.frame();
    printf("First frame drawn\n");
    fflush(stdout);
    renderer.close();
    return 0;
}

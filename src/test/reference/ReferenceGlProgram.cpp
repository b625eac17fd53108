// The reference program of the start-up benchmark: opens its window, draws its first
// frame, says so on standard output and ends. With "--engine-steps" its frame takes the
// steps every engine frame is bound to take (support/MinimalGlRenderer.h).
#include "support/MinimalGlRenderer.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[]) {
    const bool engineSteps = argc > 1 && std::strcmp(argv[1], "--engine-steps") == 0;
    const MinimalGlRenderer::Steps steps = engineSteps ? MinimalGlRenderer::Steps::ofEngine() : MinimalGlRenderer::Steps();
    MinimalGlRenderer renderer(steps);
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

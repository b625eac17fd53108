/* A tiny shared library for the run-time library loader tests. */
int engine_test_add(int a, int b) {
    return a + b;
}

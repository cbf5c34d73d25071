// Builds the precompiled header that every test suite reuses.
int main() { return 0; }

// Linked with every object of one layer of the compiler and the layers below
// it: the link fails when the layer calls a function defined above it.
int main() { return 0; }

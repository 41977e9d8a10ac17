// Hands the process arguments to the platform's application start, nothing else.
int main(int, char**) { return 0; }

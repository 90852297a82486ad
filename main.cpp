// Process entry: one server on standard input and output.
int main() { return 0; }

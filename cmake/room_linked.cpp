// The program that each room of the interface is linked into whole, against
// the rooms below it alone (internal/ui/CMakeLists.txt): a room that calls
// one above it leaves an undefined reference here and the build fails.
int main() { return 0; }

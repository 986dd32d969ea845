// The program each floor is linked whole into (CMakeLists.txt, "floors/"): it runs nothing; the link
// itself is the check.
int main() { return 0; }

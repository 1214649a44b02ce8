// Anchor of the qel shared library; the framework's classes register themselves in their own sources.
namespace QEL {
const char* LibraryName() { return "qel"; }
}

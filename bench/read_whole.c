/* The floor for any tool that must read images: open each one named and read
   it whole, in 64 KiB pieces, and nothing else. bench/run builds it
   statically, as the release build is linked, and times vorbex and
   vorbex-inspect against it. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    static char piece[64 * 1024];
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDONLY);
        if (fd < 0) {
            return 1;
        }
        while (read(fd, piece, sizeof piece) > 0) {
        }
        if (close(fd) != 0) {
            return 1;
        }
    }
    return argc < 2;
}

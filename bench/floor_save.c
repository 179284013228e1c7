/* The cheapest safe save: the same bytes to a temporary file, synced, renamed over the score
   file, and the directory synced. No checks beyond each call's result. */

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int floor_save(const char* name, const char* bytes, size_t size) {
    char temporary[256];
    snprintf(temporary, sizeof temporary, ".%s.floor", name);
    int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    if (write(fd, bytes, size) != (ssize_t)size || fsync(fd) != 0) {
        close(fd);
        unlink(temporary);
        return -1;
    }
    if (close(fd) != 0 || rename(temporary, name) != 0)
        return -1;
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return -1;
    int synced = fsync(dir);
    close(dir);
    return synced;
}

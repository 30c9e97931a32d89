#pragma once

// Writes "srm: " and the formatted text as one line, in a single write, so that it never
// interleaves with the progress lines on standard output when a reader merges the two.
// say() is for what went wrong, on standard error; sayOn() writes to the descriptor given.
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void sayOn(int fd, const char *format, ...) __attribute__((format(printf, 2, 3)));

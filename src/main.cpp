// SPDX-FileCopyrightText: 2026 the byteorder authors
// SPDX-License-Identifier: ISC
// byteorder: shows how a 32-bit integer is laid out in memory on this machine.
#include "report.hpp"

// The C library's own headers: libstdc++'s <cstdio> and its kin are made for
// glibc, and on MinGW they put MinGW's printf in place of Windows' own.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main()
{
	const int32_t probe = byteorder::probe_value;
	const auto *bytes = reinterpret_cast<const unsigned char *>(&probe);

	printf("%s", byteorder::verdict_line(bytes));
	printf("for a long variable value is 0x%lX\n", static_cast<unsigned long>(probe));
	printf("and its storage order in memory :\n");
	for (int i = 0; i < 4; ++i) {
		char address[byteorder::address_digits + 1];
		byteorder::format_address(reinterpret_cast<uintptr_t>(bytes + i), address);
		printf("%s : 0x%02X\n", address, bytes[i]);
	}

	// The whole report must be on screen, or in the pipe, while we wait. The
	// stream remembers a failed write (some C runtimes report it nowhere
	// else), and errno still holds its reason.
	const bool written = fflush(stdout) == 0 && ferror(stdout) == 0;
	if (!written) {
		const char *reason = strerror(errno != 0 ? errno : EIO);
		static_cast<void>(fprintf(stderr, "byteorder: write error: %s\n", reason));
	}
	static_cast<void>(getchar());
	return written ? EXIT_SUCCESS : EXIT_FAILURE;
}

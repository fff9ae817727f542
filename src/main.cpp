// SPDX-License-Identifier: ISC
// byteorder: shows how a 32-bit integer is laid out in memory on this machine.
#include "report.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main()
{
	const std::int32_t probe = byteorder::probe_value;
	const auto *bytes = reinterpret_cast<const unsigned char *>(&probe);

	std::printf("%s", byteorder::verdict_line(bytes));
	std::printf("for a long variable value is 0x%lX\n", static_cast<unsigned long>(probe));
	std::printf("and its storage order in memory :\n");
	for (int i = 0; i < 4; ++i) {
		char address[byteorder::address_digits + 1];
		byteorder::format_address(reinterpret_cast<std::uintptr_t>(bytes + i), address);
		std::printf("%s : 0x%02X\n", address, bytes[i]);
	}

	// The whole report must be on screen, or in the pipe, while we wait. The
	// stream remembers a failed write (some C runtimes report it nowhere
	// else), and errno still holds its reason.
	const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
	if (!written) {
		const char *reason = std::strerror(errno != 0 ? errno : EIO);
		static_cast<void>(std::fprintf(stderr, "byteorder: write error: %s\n", reason));
	}
	static_cast<void>(std::getchar());
	return written ? EXIT_SUCCESS : EXIT_FAILURE;
}

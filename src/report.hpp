// SPDX-FileCopyrightText: 2026 the byteorder authors
// SPDX-License-Identifier: ISC
// The decisions behind the byte-order report: which verdict a byte layout
// earns, and how an address is written.
#ifndef BYTEORDER_REPORT_HPP
#define BYTEORDER_REPORT_HPP

#include <stddef.h>
#include <stdint.h>

namespace byteorder {

constexpr int32_t probe_value = 0x12345678;

// Digits in a written address: the width of a pointer on this target.
constexpr size_t address_digits = 2 * sizeof(void *);

// Compares four bytes with a pattern in ascending order, stopping at the
// first byte that differs.
constexpr bool matches(const unsigned char *bytes, const unsigned char *pattern)
{
	for (int i = 0; i < 4; ++i) {
		if (bytes[i] != pattern[i])
			return false;
	}
	return true;
}

// The report's first line for a probe whose bytes, at rising addresses,
// are bytes[0] to bytes[3].
constexpr const char *verdict_line(const unsigned char *bytes)
{
	constexpr unsigned char little_endian[4] = {0x78, 0x56, 0x34, 0x12};
	constexpr unsigned char big_endian[4] = {0x12, 0x34, 0x56, 0x78};

	if (matches(bytes, little_endian))
		return "This system is 'Little Endian'.\n";
	if (matches(bytes, big_endian))
		return "This system is 'Big Endian'.\n";
	return "This system is 'Unknown Endian'.\n";
}

// Writes an address as uppercase hexadecimal, zero-padded to fill the text
// but for its closing NUL: its low eight digits into char[9], sixteen into
// char[17].
template <size_t size>
constexpr void format_address(uint64_t address, char (&text)[size])
{
	static_assert(size > 1 && size <= 17, "an address takes 1 to 16 digits");
	text[size - 1] = '\0';
	for (size_t i = size - 1; i-- > 0;) {
		text[i] = "0123456789ABCDEF"[address & 0xF];
		address >>= 4;
	}
}

} // namespace byteorder

#endif

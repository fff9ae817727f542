// SPDX-FileCopyrightText: 2026 the byteorder authors
// SPDX-License-Identifier: ISC
#include "report.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Layout {
	unsigned char bytes[4];
	const char *verdict;
};

constexpr const char little[] = "This system is 'Little Endian'.\n";
constexpr const char big[] = "This system is 'Big Endian'.\n";
constexpr const char unknown[] = "This system is 'Unknown Endian'.\n";

class Verdict : public testing::TestWithParam<Layout> {};

TEST_P(Verdict, FollowsTheWholeLayout)
{
	EXPECT_STREQ(byteorder::verdict_line(GetParam().bytes), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
	Layouts,
	Verdict,
	testing::Values(Layout{{0x78, 0x56, 0x34, 0x12}, little},
			Layout{{0x12, 0x34, 0x56, 0x78}, big},
			// Two bytes swapped within each half: matches neither pattern anywhere.
			Layout{{0x34, 0x12, 0x78, 0x56}, unknown},
			// Halves swapped: each half is in order, the whole is not.
			Layout{{0x56, 0x78, 0x12, 0x34}, unknown},
			// Agree with a pattern in their first two bytes only.
			Layout{{0x78, 0x56, 0x12, 0x34}, unknown},
			Layout{{0x12, 0x34, 0x78, 0x56}, unknown},
			// Agree in their first three bytes only.
			Layout{{0x78, 0x56, 0x34, 0x00}, unknown},
			Layout{{0x12, 0x34, 0x56, 0x00}, unknown},
			Layout{{0x00, 0x00, 0x00, 0x00}, unknown}),
	[](const testing::TestParamInfo<Layout> &info) {
		char name[9];
		const unsigned char *b = info.param.bytes;
		static_cast<void>(std::snprintf(
			name, sizeof name, "%02X%02X%02X%02X", b[0], b[1], b[2], b[3]));
		return std::string(name);
	});

struct Address {
	std::uint64_t value;
	const char *text; // as many digits as the address is to take
};

// The address written in as many digits as `like` has.
std::string written(std::uint64_t address, const std::string &like)
{
	if (like.size() == 8) {
		char eight[9];
		byteorder::format_address(address, eight);
		return eight;
	}
	char sixteen[17];
	byteorder::format_address(address, sixteen);
	return sixteen;
}

class AddressText : public testing::TestWithParam<Address> {};

TEST_P(AddressText, IsZeroPaddedUppercaseHex)
{
	const std::string expected = GetParam().text;
	EXPECT_EQ(written(GetParam().value, expected), expected);
}

INSTANTIATE_TEST_SUITE_P(Widths,
			 AddressText,
			 testing::Values(Address{0x0022FF4C, "0022FF4C"},
					 Address{0, "00000000"},
					 Address{0xFFFFFFFF, "FFFFFFFF"},
					 Address{0xabcdef01, "ABCDEF01"},
					 Address{0x00007FFDDEADBEEF, "00007FFDDEADBEEF"},
					 Address{0x1234, "0000000000001234"},
					 Address{0xFFFFFFFFFFFFFFFF, "FFFFFFFFFFFFFFFF"}),
			 [](const testing::TestParamInfo<Address> &info) {
				 return std::string(info.param.text);
			 });

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}

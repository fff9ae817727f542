// SPDX-FileCopyrightText: 2026 the byteorder authors
// SPDX-License-Identifier: ISC
#include "report.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Layout {
	unsigned char bytes[4];
	const char *verdict;
};

constexpr const char little[] = "This system is 'Little Endian'.\n";
constexpr const char big[] = "This system is 'Big Endian'.\n";
constexpr const char unknown[] = "This system is 'Unknown Endian'.\n";

// Each pattern with one of its bytes changed, at each place in turn: a rule
// that skips a byte of the comparison takes one of these for the pattern.
std::vector<Layout> one_byte_off()
{
	constexpr unsigned char patterns[2][4] = {{0x78, 0x56, 0x34, 0x12},
						  {0x12, 0x34, 0x56, 0x78}};
	std::vector<Layout> layouts;
	for (const auto &pattern : patterns) {
		for (int place = 0; place < 4; ++place) {
			Layout layout{{pattern[0], pattern[1], pattern[2], pattern[3]}, unknown};
			layout.bytes[place] = 0x00;
			layouts.push_back(layout);
		}
	}
	return layouts;
}

class Verdict : public testing::TestWithParam<Layout> {};

std::string layout_name(const testing::TestParamInfo<Layout> &info)
{
	char name[9];
	const unsigned char *b = info.param.bytes;
	static_cast<void>(
		std::snprintf(name, sizeof name, "%02X%02X%02X%02X", b[0], b[1], b[2], b[3]));
	return name;
}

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
			Layout{{0x00, 0x00, 0x00, 0x00}, unknown}),
	layout_name);

INSTANTIATE_TEST_SUITE_P(OneByteOff, Verdict, testing::ValuesIn(one_byte_off()), layout_name);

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

// The program's address width, by itself: the highest address there can be
// fills it with F's, so that no address needs more digits and none is padded
// beyond the pointer's own width; and it reads back as that address.
TEST(AddressDigits, FitThePointerExactly)
{
	char text[byteorder::address_digits + 1];
	byteorder::format_address(UINTPTR_MAX, text);
	EXPECT_EQ(std::string(text), std::string(byteorder::address_digits, 'F'));
	EXPECT_EQ(std::strtoull(text, nullptr, 16), static_cast<unsigned long long>(UINTPTR_MAX));
}

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}

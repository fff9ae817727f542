/* SPDX-FileCopyrightText: 2026 the byteorder authors */
/* SPDX-License-Identifier: ISC */
/* The yardstick for byteorder's start-up: the same seven lines written the
   plainest way C's stdio allows, then one character read. */
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>

int main(void)
{
	int32_t probe = 0x12345678;
	const unsigned char *bytes = (const unsigned char *)&probe;
	int i;

	puts(bytes[0] == 0x78 ? "This system is 'Little Endian'." : "This system is 'Big Endian'.");
	printf("for a long variable value is 0x%lX\n", (unsigned long)probe);
	puts("and its storage order in memory :");
	for (i = 0; i < 4; i++)
		printf("%0*" PRIXPTR " : 0x%02X\n", (int)(2 * sizeof(void *)), (uintptr_t)(bytes + i),
		       bytes[i]);
	getchar();
	return 0;
}

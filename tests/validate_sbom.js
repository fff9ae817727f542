// SPDX-FileCopyrightText: 2026 the byteorder authors
// SPDX-License-Identifier: ISC
// Validates each FILE named, a CycloneDX 1.6 SBOM in JSON, with the strict
// JSON validator of @cyclonedx/cyclonedx-library, where tools/install-deps
// release installs it (or wherever Node.js finds it). Exits 1 when any is not
// valid.
"use strict";
const installed = "/usr/local/lib/byteorder-sbom/lib/node_modules";
const CDX = require(require.resolve("@cyclonedx/cyclonedx-library", { paths: [...module.paths, installed] }));
const fs = require("fs");

(async () => {
    const validator = new CDX.Validation.JsonStrictValidator("1.6"); // CycloneDX 1.6
    let invalid = 0;
    for (const file of process.argv.slice(2)) {
        const errors = await validator.validate(fs.readFileSync(file, "utf8"));
        if (errors !== null) {
            invalid++;
            console.log(`sbom: ${file} is not a valid CycloneDX 1.6 SBOM: ${JSON.stringify(errors)}`);
        }
    }
    process.exit(invalid ? 1 : 0);
})().catch((error) => {
    console.log(`sbom: ${error}`);
    process.exit(2);
});

// SPDX-License-Identifier: GPL-3.0-or-later
// Hands every glTF file named on the command line to the Khronos glTF validator and prints
// its findings. Exits with status 1 when any file has an error or a warning (infos and hints
// are printed, not counted), 2 when the validator itself fails. Run by scripts/validate-gltf.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

async function main() {
  let passed = 0;
  let failed = 0;
  for (const file of process.argv.slice(2)) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: path.basename(file),
      maxIssues: 0,
      // Every file the tests export holds its buffer and images; nothing is fetched.
      externalResourceFunction: (uri) => Promise.reject(new Error('not embedded: ' + uri)),
    });
    const issues = report.issues;
    const bad = issues.numErrors + issues.numWarnings > 0;
    console.log(`${bad ? 'FAIL' : 'ok  '} ${file}: ${issues.numErrors} errors, ` +
                `${issues.numWarnings} warnings, ${issues.numInfos} infos, ` +
                `${issues.numHints} hints`);
    for (const m of issues.messages) {
      const severity = ['error', 'warning', 'info', 'hint'][m.severity] || m.severity;
      console.log(`     ${severity} ${m.code} ${m.pointer || ''}: ${m.message}`);
    }
    if (bad) {
      ++failed;
    } else {
      ++passed;
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed > 0 ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(2);
});

// Made-up file contents for the seeded files: a small PDF of real pages, a long build log,
// a short voice clip, and text files of the kinds the previews treat differently.

/** A PDF of `pages` letter-size pages: a coloured band, a title and a few lines each. */
export function samplePdf(title: string, pages: number): Buffer {
  const objects: string[] = [];
  const font = 3 + pages * 2;
  const kids = Array.from({ length: pages }, (_, i) => `${3 + i * 2} 0 R`).join(" ");
  objects.push("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push(`<< /Type /Pages /Kids [${kids}] /Count ${pages} >>`);
  for (let i = 0; i < pages; i++) {
    const hue = [
      [0.2, 0.45, 0.75],
      [0.85, 0.45, 0.2],
      [0.25, 0.6, 0.4],
    ][i % 3]!;
    const lines = [
      `BT /F1 28 Tf 72 690 Td (${title}) Tj ET`,
      `BT /F1 16 Tf 72 650 Td (Page ${i + 1} of ${pages}) Tj ET`,
      ...Array.from(
        { length: 6 },
        (_, n) =>
          `BT /F1 12 Tf 72 ${600 - n * 22} Td (Line ${n + 1}: figures for part ${i + 1} look steady.) Tj ET`,
      ),
    ];
    const stream = [
      `${hue.join(" ")} rg 0 742 612 50 re f`,
      `0.9 0.9 0.9 rg 72 200 468 ${120 + i * 40} re f`,
      "0 0 0 rg",
      ...lines,
    ].join("\n");
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] ` +
        `/Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${4 + i * 2} 0 R >>`,
    );
    objects.push(`<< /Length ${Buffer.byteLength(stream)} >>\nstream\n${stream}\nendstream`);
  }
  objects.push("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  let out = "%PDF-1.4\n";
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(Buffer.byteLength(out));
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(out);
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const at of offsets) out += `${String(at).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, "latin1");
}

let log: Buffer | null = null;

/** A build log of a little over 3 MB (above the 2 MiB the text viewer shows), made once. */
export function buildLog(): Buffer {
  if (!log) {
    const lines: string[] = [];
    let size = 0;
    const start = Date.parse("2025-01-05T22:00:00.000Z");
    for (let i = 0; size < 3_200_000; i++) {
      const level = i % 97 === 0 ? "WARN" : i % 389 === 0 ? "ERROR" : "INFO";
      const line =
        `${new Date(start + i * 137).toISOString()} ${level} [worker-${i % 8}] ` +
        `step ${i}: compiled module ${(i * 7919) % 4096} in ${(i * 31) % 900} ms`;
      lines.push(line);
      size += line.length + 1;
    }
    log = Buffer.from(`${lines.join("\n")}\n`);
  }
  return log;
}

/** A 16 kHz mono 16-bit WAV of a soft two-tone hum, `ms` long. */
export function voiceWav(ms: number): Buffer {
  const rate = 16_000;
  const samples = Math.round((rate * ms) / 1000);
  const out = Buffer.alloc(44 + samples * 2);
  out.write("RIFF", 0, "ascii");
  out.writeUInt32LE(36 + samples * 2, 4);
  out.write("WAVE", 8, "ascii");
  out.write("fmt ", 12, "ascii");
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(1, 20);
  out.writeUInt16LE(1, 22);
  out.writeUInt32LE(rate, 24);
  out.writeUInt32LE(rate * 2, 28);
  out.writeUInt16LE(2, 32);
  out.writeUInt16LE(16, 34);
  out.write("data", 36, "ascii");
  out.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i++) {
    const t = i / rate;
    const envelope = 0.5 - 0.5 * Math.cos((2 * Math.PI * t) / 0.8);
    const v =
      envelope * 0.3 * (Math.sin(2 * Math.PI * 220 * t) + 0.5 * Math.sin(2 * Math.PI * 330 * t));
    out.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(v * 32767))), 44 + i * 2);
  }
  return out;
}

/** 64 waveform values between 4 and 100 that rise and fall like speech. */
export function sampleWaveform(): number[] {
  return Array.from({ length: 64 }, (_, i) =>
    Math.max(
      4,
      Math.round(100 * Math.abs(Math.sin(i / 3)) * (0.4 + 0.6 * Math.abs(Math.cos(i / 11)))),
    ),
  );
}

/**
 * A page whose script, picture and refresh all aim at the stand-in's hit counter: shown in a
 * locked-down frame, none of them may reach it.
 */
export function trackingHtml(hits: string): string {
  return `<!-- A page that tries to reach out three ways. -->
<!doctype html>
<html>
<head>
<meta charset="utf-8">
<meta http-equiv="refresh" content="0; url=${hits}/html-refresh">
<title>Launch landing page</title>
<script src="${hits}/html-script.js"></script>
<script>document.title = "ran"; fetch("${hits}/html-fetch");</script>
<style>body { font: 16px sans-serif; margin: 2rem; } h1 { color: #2a6f97; }</style>
</head>
<body>
<h1>Launch landing page</h1>
<p>Everything you need to know about the launch, on one page.</p>
<img src="${hits}/html-image.png" alt="Launch banner" width="120" height="40">
<ul><li>Doors open at nine</li><li>Talks from ten</li></ul>
</body>
</html>
`;
}

export const BUDGET_CSV = `Item,Owner,Quarter,Amount
Venue,Mira,Q3,12000
"Catering, lunch and coffee",Tomás,Q3,4800
Printing,Nelka,Q3,650
"Travel
(two lines)",Tomás,Q4,3100
Swag,Nelka,Q4,1900
`;

export const README_MD = `# Harbour app

The **harbour app** tracks boats, berths and tides.

## Getting started

1. Install the tools: \`make deps\`
2. Run it: \`make run\`

| Berth | Length | Free |
| --- | --- | --- |
| A1 | 12 m | yes |
| B4 | 20 m | no |

See [the design notes](https://example.com/harbour/design) for more.
`;

export const RETRY_TS = `// Retries a promise-making function with exponential back-off.
export interface RetryOptions {
  attempts: number;
  baseMs: number;
}

export async function retry<T>(run: () => Promise<T>, { attempts, baseMs }: RetryOptions): Promise<T> {
  let last: unknown = null;
  for (let i = 0; i < attempts; i++) {
    try {
      return await run();
    } catch (error) {
      last = error;
      await new Promise((done) => setTimeout(done, baseMs * 2 ** i));
    }
  }
  throw last instanceof Error ? last : new Error("Gave up after " + attempts + " tries.");
}
`;

export const DEPLOYS_MD = `## Deploys this week

- **Monday**: api 2.4.0, green
- **Wednesday**: web 2.4.1, one rollback (cache headers), then green
- **Friday**: nothing shipped

Next: the harbour app's berth map.
`;

export const LAUNCH_NOTES_MD = `# Launch notes (private)

- Price stays at 12 a month until the autumn.
- We announce on the 14th, not before.
`;

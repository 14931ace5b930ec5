// Writes the page's sounds to public/sounds/*.wav: short sine chimes, 16-bit mono 44.1 kHz.
// Run with `node scripts/make-sounds.mjs`; the output is committed.
import { mkdirSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";

const RATE = 44_100;
const OUT = resolve(import.meta.dirname, "../public/sounds");

const PLAIN = [
  [1, 1],
  [2, 0.22],
  [3, 0.06],
];
const BELL = [
  [1, 1],
  [2.76, 0.34],
  [5.4, 0.12],
];

// Notes as (pitch Hz, start s, ring s, gain, bell).
const SOUNDS = {
  message: [[880, 0, 0.28, 0.55]],
  mention: [
    [1046.5, 0, 0.22, 0.5],
    [1318.5, 0.09, 0.32, 0.55],
  ],
  agent: [
    [784, 0, 0.22, 0.4],
    [987.8, 0.08, 0.22, 0.42],
    [1174.7, 0.16, 0.4, 0.48],
  ],
  "needs-you": [
    [1568, 0, 0.9, 0.42, true],
    [1568, 0.32, 1.1, 0.36, true],
  ],
  error: [
    [392, 0, 0.2, 0.5],
    [311.1, 0.12, 0.34, 0.5],
  ],
  "huddle-join": [
    [659.3, 0, 0.2, 0.45],
    [987.8, 0.1, 0.35, 0.5],
  ],
  "huddle-leave": [
    [987.8, 0, 0.2, 0.45],
    [659.3, 0.1, 0.35, 0.45],
  ],
  "huddle-ring": [
    [1174.7, 0, 0.5, 0.4, true],
    [1568, 0.18, 0.6, 0.36, true],
    [1174.7, 0.9, 0.5, 0.4, true],
    [1568, 1.08, 0.6, 0.36, true],
  ],
};

function render(notes) {
  const length = Math.max(...notes.map(([, start, ring]) => start + ring + 0.05));
  const samples = new Float64Array(Math.ceil(length * RATE));
  for (const [pitch, start, ring, gain, bell] of notes) {
    for (const [mult, weight] of bell ? BELL : PLAIN) {
      const peak = gain * weight;
      const decay = ring / mult ** 0.35;
      const from = Math.floor(start * RATE);
      const to = Math.min(samples.length, Math.ceil((start + ring + 0.05) * RATE));
      for (let i = from; i < to; i++) {
        const t = i / RATE - start;
        // 6 ms attack, then an exponential fall to silence at the end of the decay.
        const level =
          t < 0.006
            ? peak * (t / 0.006)
            : t < decay
              ? peak * (0.0001 / peak) ** ((t - 0.006) / (decay - 0.006))
              : 0;
        samples[i] += level * Math.sin(2 * Math.PI * pitch * mult * t);
      }
    }
  }
  return samples;
}

function wav(samples, volume = 0.6) {
  const data = Buffer.alloc(samples.length * 2);
  for (let i = 0; i < samples.length; i++) {
    const v = Math.max(-1, Math.min(1, samples[i] * volume));
    data.writeInt16LE(Math.round(v * 32_767), i * 2);
  }
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write("WAVE", 8);
  header.write("fmt ", 12);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20); // PCM
  header.writeUInt16LE(1, 22); // mono
  header.writeUInt32LE(RATE, 24);
  header.writeUInt32LE(RATE * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

mkdirSync(OUT, { recursive: true });
for (const [name, notes] of Object.entries(SOUNDS)) {
  writeFileSync(resolve(OUT, `${name}.wav`), wav(render(notes)));
}
console.log(`Wrote ${Object.keys(SOUNDS).length} sounds to ${OUT}`);

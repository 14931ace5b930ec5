// @vitest-environment node
import { encodeWav, formatOfType, mixDown, prepareAudio } from "./audio";

const ascii = (view: DataView, at: number, n: number) =>
  String.fromCharCode(...Array.from({ length: n }, (_, i) => view.getUint8(at + i)));

describe("the WAV sent to this computer's engine", () => {
  it("has the 44-byte little-endian header of 16 kHz mono 16-bit PCM", () => {
    const wav = encodeWav(new Float32Array(3));
    const v = new DataView(wav);
    expect(wav.byteLength).toBe(44 + 6);
    expect(ascii(v, 0, 4)).toBe("RIFF");
    expect(v.getUint32(4, true)).toBe(36 + 6);
    expect(ascii(v, 8, 8)).toBe("WAVEfmt ");
    expect([
      v.getUint32(16, true), // fmt chunk size
      v.getUint16(20, true), // PCM
      v.getUint16(22, true), // channels
      v.getUint32(24, true), // rate
      v.getUint32(28, true), // bytes per second
      v.getUint16(32, true), // block
      v.getUint16(34, true), // bits
    ]).toEqual([16, 1, 1, 16_000, 32_000, 2, 16]);
    expect(ascii(v, 36, 4)).toBe("data");
    expect(v.getUint32(40, true)).toBe(6);
  });

  it("clips samples to -1..1 and scales them by 32,768 below zero and 32,767 above", () => {
    const samples = new Float32Array([-2, -1, -0.5, 0, 0.5, 1, 3, NaN]);
    const v = new DataView(encodeWav(samples));
    const out = Array.from(samples, (_, i) => v.getInt16(44 + i * 2, true));
    expect(out).toEqual([-32_768, -32_768, -16_384, 0, 16_383, 32_767, 32_767, 0]);
  });

  it("mixes channels down to their mean", () => {
    expect(Array.from(mixDown([new Float32Array([1, 0.5]), new Float32Array([0, -0.5])]))).toEqual([
      0.5, 0,
    ]);
  });
});

describe("the recording's own bytes when it can't be decoded", () => {
  it.each([
    ["audio/mp4;codecs=mp4a.40.2", "m4a"],
    ["audio/webm;codecs=opus", "webm"],
    ["audio/ogg", "ogg"],
    ["audio/mpeg", "mp3"],
    ["audio/wav", "wav"],
    ["video/mp4", "mp4"],
    ["Video/QuickTime", "mov"],
    ["video/webm;codecs=vp8,opus", "webm"],
    ["audio/aac", "bin"],
    ["", "bin"],
  ])("%s → %s", (type, format) => {
    expect(formatOfType(type)).toBe(format);
  });

  it("sends the bytes unchanged with the format of the file's type", async () => {
    const recording = new Blob([new Uint8Array([1, 2, 3])], { type: "audio/webm" });
    const prepared = await prepareAudio(recording, "audio/mp4", () =>
      Promise.reject(new Error("EncodingError")),
    );
    expect(prepared.format).toBe("m4a");
    expect(Array.from(new Uint8Array(prepared.bytes))).toEqual([1, 2, 3]);
  });

  it("decodes to WAV when it can", async () => {
    const recording = new Blob([new Uint8Array([9, 9])]);
    const prepared = await prepareAudio(recording, "audio/webm", async () => new Float32Array(2));
    expect(prepared.format).toBe("wav");
    expect(prepared.bytes.byteLength).toBe(48);
  });
});

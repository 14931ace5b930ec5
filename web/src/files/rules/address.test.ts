// @vitest-environment node
import { downloadAddress, fileAddress } from "./address";

describe("file addresses", () => {
  it.each([
    [
      "https://files.example.com/f/1?sig=abc&exp=9",
      "https://files.example.com/f/1?sig=abc&exp=9&download=1",
    ],
    ["https://files.example.com/f/1", "https://files.example.com/f/1?download=1"],
    ["https://files.example.com/f/1?download=0#x", "https://files.example.com/f/1?download=1#x"],
    [
      "https://t.example.com/api/files/f1/content?sig=a%2Bb&exp=9",
      "https://t.example.com/api/files/f1/content?sig=a%2Bb&exp=9&download=1",
    ],
    ["/api/files/1/content?sig=a%2Bb", "/api/files/1/content?sig=a%2Bb&download=1"],
    // Not an address at all: left as it is rather than thrown over.
    ["http://[nope", "http://[nope"],
  ])("download address of %s", (url, address) => {
    expect(downloadAddress(url, "http://localhost/")).toBe(address);
  });

  it("keeps the address's own query when adding download=1", () => {
    const out = new URL(downloadAddress("https://files.test/f/1?sig=a%2Bb&exp=9"));
    expect(out.searchParams.get("sig")).toBe("a+b");
    expect(out.searchParams.get("exp")).toBe("9");
    expect(out.searchParams.get("download")).toBe("1");
  });

  it.each([
    ["/api/files/f1/content?sig=a", "https://team.example.com/api/files/f1/content?sig=a"],
    ["https://cdn.example.net/f1", "https://cdn.example.net/f1"],
    ["", null],
    [undefined, null],
    [42, null],
    ["http://[nope", null],
  ])("the file address of %j", (url, address) => {
    expect(fileAddress(url, "https://team.example.com")).toBe(address);
  });
});

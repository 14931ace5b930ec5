// @vitest-environment node
import { describe, expect, it } from "vitest";
import { fetchDesktopDownload, readManifest } from "./manifest";

const manifest = {
  components: {
    desktop: {
      version: "1.4.0",
      platforms: {
        "windows-x86_64": {
          msi: { url: "https://d/x.msi" },
          "setup.exe": { url: "https://d/x.exe" },
        },
        "linux-x86_64": {
          rpm: { url: "https://d/x.rpm" },
          deb: { url: "https://d/x.deb" },
          AppImage: {},
        },
        "darwin-aarch64": { zip: { url: "https://d/x.zip" } },
      },
    },
  },
};

describe("readManifest", () => {
  it.each([
    ["windows-x86_64", "https://d/x.exe"],
    ["linux-x86_64", "https://d/x.deb"],
    ["darwin-aarch64", null],
    ["linux-aarch64", null],
    ["plan9", null],
  ])("%s -> %s", (platform, url) => {
    const got = readManifest(manifest, platform);
    expect(got).toEqual(url === null ? null : { version: "1.4.0", url });
  });

  it("needs a version", () => {
    const noVersion = { components: { desktop: { ...manifest.components.desktop, version: "" } } };
    expect(readManifest(noVersion, "windows-x86_64")).toBeNull();
    expect(readManifest("junk", "windows-x86_64")).toBeNull();
  });
});

describe("fetchDesktopDownload", () => {
  it("asks without caching and answers null on any failure", async () => {
    const calls: [string, RequestInit | undefined][] = [];
    const ok = (async (url: string, init?: RequestInit) => {
      calls.push([url, init]);
      return new Response(JSON.stringify(manifest));
    }) as typeof fetch;
    expect(await fetchDesktopDownload("https://d/", "linux-x86_64", ok)).toEqual({
      version: "1.4.0",
      url: "https://d/x.deb",
    });
    expect(calls).toEqual([["https://d/manifest.json", { cache: "no-store" }]]);
    const notFound = (async () => new Response("", { status: 404 })) as typeof fetch;
    expect(await fetchDesktopDownload("https://d", "linux-x86_64", notFound)).toBeNull();
    const broken = (async () => {
      throw new Error("offline");
    }) as typeof fetch;
    expect(await fetchDesktopDownload("https://d", "linux-x86_64", broken)).toBeNull();
  });
});

import { LOCKED_POLICY, lockedHtml } from "./lockedHtml";

function parse(text: string): Document {
  return new DOMParser().parseFromString(lockedHtml(text), "text/html");
}

/** The first element the parser made below <html> and <head>. */
function firstElement(doc: Document): Element | null {
  const all = [...doc.querySelectorAll("*")].filter(
    (el) => el !== doc.documentElement && el !== doc.head,
  );
  return all[0] ?? null;
}

const SCRIPTED = '<script>fetch("/hit")</script><img src="https://example.com/x.png">';

describe("lockedHtml", () => {
  it.each([
    ["a page with a doctype", `<!doctype html><html><head><title>t</title></head>${SCRIPTED}`],
    ["a BOM before the doctype", `\uFEFF<!DOCTYPE html>${SCRIPTED}`],
    [
      "blanks and comments before the doctype",
      `\n  <!-- a -->\n<!--b--> <!DocType html>${SCRIPTED}`,
    ],
    ["an XML declaration first", `<?xml version="1.0"?>\n<!DOCTYPE html>${SCRIPTED}`],
    ["no doctype at all", SCRIPTED],
    [
      "its own policy meta and a refresh",
      `<meta http-equiv="refresh" content="0;url=https://x">${SCRIPTED}`,
    ],
    ["a fragment that starts with text", `hello ${SCRIPTED}`],
    ["an unterminated comment", `<!-- never closed ${SCRIPTED}`],
    ["an unterminated doctype", `<!doctype html ${SCRIPTED}`],
  ])("puts the policy before every element: %s", (_name, text) => {
    const first = firstElement(parse(text));
    expect(first?.tagName).toBe("META");
    expect(first?.getAttribute("http-equiv")).toBe("Content-Security-Policy");
    expect(first?.getAttribute("content")).toBe(LOCKED_POLICY);
  });

  it.each([
    ["<!doctype html><p>x</p>"],
    ["\uFEFF<!doctype html><p>x</p>"],
    ["  <!-- c --><!DOCTYPE html><p>x</p>"],
  ])("keeps the page in standards mode: %j", (text) => {
    const doc = parse(text);
    expect(doc.doctype?.name).toBe("html");
    expect(doc.compatMode).toBe("CSS1Compat");
  });

  it("drops a leading BOM and leaves the rest of the page as it was", () => {
    const out = lockedHtml("\uFEFF<!doctype html><p>x</p>");
    expect(out.charCodeAt(0)).not.toBe(0xfeff);
    expect(out.endsWith("<p>x</p>")).toBe(true);
    expect(out.startsWith("<!doctype html><head><meta")).toBe(true);
  });

  it("withholds everything but inline styles and inline pictures", () => {
    expect(LOCKED_POLICY).toBe(
      "default-src 'none'; style-src 'unsafe-inline' data:; img-src data: blob:; font-src data:; " +
        "media-src data: blob:; form-action 'none'; base-uri 'none'",
    );
  });
});

import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { pageResolver } from "../links";
import { PageBody, pageHtml } from "./PageBody";

const known = pageResolver([{ slug: "how-we-deploy", title: "How We Deploy" }]);

function shown(markdown: string, canEdit = true) {
  const actions = { openPage: vi.fn(), newPage: vi.fn(), canEdit };
  const open = vi.fn();
  render(<PageBody html={pageHtml(markdown, known)} actions={actions} open={open} />);
  return { ...actions, open };
}

const click = (name: string) => fireEvent.click(screen.getByRole("link", { name }));

describe("links in a rendered page", () => {
  it("opens a known page by its slug, whatever case the link used", () => {
    const { openPage, newPage, open } = shown("See [[how we deploy|the guide]].");
    click("the guide");
    expect(openPage).toHaveBeenCalledWith("how-we-deploy");
    expect(newPage).not.toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
  });

  it("offers a missing page to editors only", () => {
    const editor = shown("[[Incident review]]");
    click("Incident review");
    expect(editor.newPage).toHaveBeenCalledWith("Incident review");
  });

  it("does nothing for a missing page when the viewer can't edit", () => {
    const reader = shown("[[Incident review]]", false);
    click("Incident review");
    expect(reader.newPage).not.toHaveBeenCalled();
    expect(reader.openPage).not.toHaveBeenCalled();
  });

  it("opens web and mail addresses once, through the link opener", () => {
    const { open, openPage } = shown("[site](https://example.com) and [mail](mailto:a@b.c)");
    click("site");
    click("mail");
    expect(open.mock.calls).toEqual([["https://example.com"], ["mailto:a@b.c"]]);
    expect(openPage).not.toHaveBeenCalled();
  });

  it.each([
    ["a malformed page address", "#kb:%E0%A4%A"],
    ["a malformed new-page address", "#kb-new:%"],
    ["another scheme", "ftp://example.com/x"],
    ["a plain anchor", "#top"],
  ])("ignores %s without throwing", (_, href) => {
    const actions = { openPage: vi.fn(), newPage: vi.fn(), canEdit: true };
    const open = vi.fn();
    render(<PageBody html={`<p><a href="${href}">go</a></p>`} actions={actions} open={open} />);
    expect(() => click("go")).not.toThrow();
    expect([actions.openPage, actions.newPage, open].every((f) => f.mock.calls.length === 0)).toBe(
      true,
    );
  });

  it("leaves a link inside inline code as code", () => {
    shown("`[[How We Deploy]]`");
    expect(screen.queryByRole("link")).toBeNull();
    expect(screen.getByText("[[How We Deploy]]").tagName).toBe("CODE");
  });
});

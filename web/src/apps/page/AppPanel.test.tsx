import { render } from "@testing-library/react";
import type { AppTarget } from "../types";
import { AppPanel, targetKey } from "./AppPanel";

const seen = vi.hoisted(() => ({ targets: [] as unknown[] }));
vi.mock("./AppPage", () => ({
  AppPage: ({ target }: { target: AppTarget }) => {
    seen.targets.push(target);
    return null;
  },
}));

describe("the panel's target", () => {
  it("stays the same object while the shell hands equal ones, and changes with the ask", () => {
    seen.targets = [];
    const context = { from: "card" };
    const { rerender } = render(
      <AppPanel id="a1" onClose={() => {}} target={{ versionId: "v2", context }} />,
    );
    rerender(<AppPanel id="a1" onClose={() => {}} target={{ versionId: "v2", context }} />);
    expect(seen.targets[1]).toBe(seen.targets[0]);
    expect(seen.targets[0]).toEqual({ appId: "a1", tab: "app", versionId: "v2", context });
    rerender(<AppPanel id="a1" onClose={() => {}} target={{ versionId: "v3", context }} />);
    expect(seen.targets.at(-1)).not.toBe(seen.targets[0]);
    rerender(<AppPanel id="a1" onClose={() => {}} target={{ versionId: "v3", context: {} }} />);
    expect((seen.targets.at(-1) as AppTarget).context).toEqual({});
  });

  it("leaves the context out of the compared text", () => {
    expect(targetKey("a1", { draft: true, context: { big: 1 } })).toBe(
      targetKey("a1", { draft: true }),
    );
  });
});

import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { useVirtualRows } from "./useVirtualRows";

// Rows of 20 pixels; every tenth row is a heading.
const ROW = 20;

function List({ count, keep }: { count: number; keep?: number[] }) {
  const scroller = useRef<HTMLDivElement>(null);
  const { rows, after } = useVirtualRows({
    count,
    scroller,
    estimate: () => ROW,
    keep,
    heads: Array.from({ length: Math.ceil(count / 10) }, (_, i) => i * 10),
  });
  return (
    <div ref={scroller} data-testid="scroller">
      {rows.map((row) => (
        <div key={row.key} data-row={row.index} data-gap={row.gap} />
      ))}
      <div data-testid="after" data-gap={after} />
    </div>
  );
}

const mounted = () =>
  [...document.querySelectorAll<HTMLElement>("[data-row]")].map((el) => Number(el.dataset.row));
const gaps = () =>
  [...document.querySelectorAll<HTMLElement>("[data-gap]")].reduce(
    (sum, el) => sum + Number(el.dataset.gap),
    0,
  );

/** jsdom lays nothing out: give the scroller a height. */
function sized(height: number) {
  const own = Object.getOwnPropertyDescriptor(Element.prototype, "clientHeight")!;
  Object.defineProperty(Element.prototype, "clientHeight", {
    configurable: true,
    get(this: Element) {
      return (this as HTMLElement).dataset?.testid === "scroller" ? height : 0;
    },
  });
  return () => Object.defineProperty(Element.prototype, "clientHeight", own);
}

function scrollTo(top: number) {
  const el = screen.getByTestId("scroller");
  el.scrollTop = top;
  act(() => {
    fireEvent.scroll(el);
  });
}

describe("useVirtualRows", () => {
  let restore: () => void = () => {};
  afterEach(() => restore());

  it("mounts every row while the scroller has no size", () => {
    render(<List count={500} />);
    expect(mounted()).toHaveLength(500);
    expect(gaps()).toBe(0);
  });

  it("mounts the view and about a screen either side, holding the rest as gaps", () => {
    restore = sized(200);
    render(<List count={500} />);
    // The view is rows 0–9 and a screen below it rows 10–19.
    expect(mounted()).toEqual(Array.from({ length: 20 }, (_, i) => i));
    // Mounted rows and gaps add up to the whole list.
    expect(mounted().length * ROW + gaps()).toBe(500 * ROW);

    scrollTo(4000); // rows 200–209 in view
    // A screen above and below: rows 190–219, and the heading of none other.
    expect(mounted()).toEqual(Array.from({ length: 30 }, (_, i) => 190 + i));
    const rows = mounted();
    expect(rows.length * ROW + gaps()).toBe(500 * ROW);
  });

  it.each([
    ["a kept row far from the view", [450], [450]],
    ["the heading of the first mounted row's group", undefined, [190]],
  ])("keeps %s mounted", (_, keep, expected) => {
    restore = sized(200);
    render(<List count={500} keep={keep} />);
    scrollTo(4000 + 5 * ROW); // rows 205–214 in view; their heading is row 200, above: 190
    for (const row of expected) expect(mounted()).toContain(row);
    expect(mounted()).toContain(200);
    expect(mounted().length * ROW + gaps()).toBe(500 * ROW);
  });

  it("handles an empty list", () => {
    restore = sized(200);
    render(<List count={0} />);
    expect(mounted()).toEqual([]);
    expect(gaps()).toBe(0);
  });
});

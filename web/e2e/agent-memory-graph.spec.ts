// Scout's memory graph in Settings › Agents › Scout › Memory › Graph, against the stand-in's
// chat seed: the layers redraw it, the keys step through it and zoom, and a node dragged with
// the pointer is where it was left after switching tabs and back.
import type { Locator, Page } from "@playwright/test";
import { MIRA } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn, person } from "./messages-fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

type Theme = "light" | "dark";

interface Seed {
  agentId: string;
}

interface Memory {
  supersededBy?: string | null;
  expiresAt?: string | null;
}

/** Live memories that haven't expired, and episodes: what the graph draws by default. */
async function drawnCounts(standin: Standin, agentId: string) {
  const mira = await person(standin, MIRA);
  const memories = await mira.call<Memory[]>("GET", `/api/agents/${agentId}/memories`);
  const episodes = await mira.call<unknown[]>("GET", `/api/agents/${agentId}/episodes`);
  const now = Date.now();
  const live = memories.filter(
    (m) => !m.supersededBy && !(m.expiresAt && Date.parse(m.expiresAt) <= now),
  );
  return { memories: live.length, conversations: episodes.length };
}

async function openGraph(page: Page) {
  // Through the user menu, which answers as soon as the shell shows.
  await page.getByRole("button", { name: /Settings & account$/ }).click();
  await page.getByRole("menuitem", { name: /^All settings/ }).click();
  const nav = page.getByRole("navigation", { name: "Settings" });
  await nav.getByRole("button", { name: /^Agents/ }).click();
  await nav.getByRole("button", { name: "Scout" }).click();
  await expect(page.getByRole("heading", { name: "Scout", level: 2 })).toBeVisible();
  const sections = page.getByRole("tablist", { name: "Scout's settings" });
  if (await sections.isVisible()) {
    await sections.getByRole("tab", { name: /^Memory/ }).click();
  } else {
    // Narrow: the sections are a select.
    await page.getByRole("button", { name: "Scout's settings" }).click();
    await page.getByRole("option", { name: /^Memory/ }).click();
  }
  await page.getByRole("tab", { name: "Graph" }).click();
  const canvas = page.getByRole("listbox", { name: /^Scout's memory as a graph: / });
  await expect(canvas).toBeVisible();
  return canvas;
}

/** The option the list box's keyboard has reached. */
const activeName = (canvas: Locator) =>
  canvas.evaluate((el) => {
    const id = el.getAttribute("aria-activedescendant");
    return id ? document.getElementById(id)?.getAttribute("aria-label") : null;
  });

/** The zoom's scale, as d3 set it on the canvas's one group. */
const scaleOf = (canvas: Locator) =>
  canvas.evaluate((el) => {
    const t = el.querySelector(":scope > g")?.getAttribute("transform") ?? "";
    return Number(/scale\(([\d.]+)\)/.exec(t)?.[1] ?? NaN);
  });

const centre = async (node: Locator) => {
  const box = (await node.boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
};

async function signIn(page: Page, standin: Standin, theme: Theme) {
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
  await page.clock.install();
  await openSignedIn(page, standin, MIRA);
}

for (const theme of ["light", "dark"] as const) {
  test(`the graph's layers redraw it, keys step through it and zoom (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    const seed = await standin.control<Seed>("POST", "/_control/agents/chat-seed", {});
    const counts = await drawnCounts(standin, seed.agentId);
    await signIn(page, standin, theme);
    const canvas = await openGraph(page);
    const label = (conversations: number) =>
      new RegExp(
        `^Scout's memory as a graph: ${counts.memories} memories, ${conversations} conversations?, \\d+ (person|people), \\d+ places?\\. Arrow keys step through it; Enter shows what something connects to\\.$`,
      );
    await expect(canvas).toHaveAccessibleName(label(counts.conversations));
    await expect(page.getByRole("option", { name: /^Older version, replaced: / })).toHaveCount(0);
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `memory-graph-${theme}`);
    if (theme === "dark") {
      expect(pageProblems).toEqual([]);
      return;
    }

    // Layers: without conversations, then with what was replaced.
    const layers = page.getByRole("group", { name: "Layers" });
    await layers.getByRole("button", { name: "Conversations" }).click();
    await expect(canvas).toHaveAccessibleName(label(0));
    await layers.getByRole("button", { name: "Conversations" }).click();
    await expect(canvas).toHaveAccessibleName(label(counts.conversations));
    await layers.getByRole("button", { name: "Replaced and expired" }).click();
    await expect(
      page.getByRole("option", { name: "Older version, replaced: Releases go out on Wednesdays." }),
    ).toHaveCount(1);
    await layers.getByRole("button", { name: "Replaced and expired" }).click();
    await expect(page.getByRole("option", { name: /^Older version, replaced: / })).toHaveCount(0);

    // Keys: the most recalled memory first, wrapping at both ends.
    const first =
      "Fact, core: The app lives in ~/code/app: the desktop shell is in native/ and the web client in web/.";
    await canvas.focus();
    await page.keyboard.press("ArrowRight");
    expect(await activeName(canvas)).toBe(first);
    await expect(page.getByRole("tooltip")).toContainText("Fact · core · recalled 44 times");
    await page.keyboard.press("ArrowDown");
    expect(await activeName(canvas)).toBe(
      "Decision, core: Releases go out on Thursdays after the 14:00 check-in; nothing ships on a Friday.",
    );
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    const last = await canvas.getByRole("option").last().getAttribute("aria-label");
    expect(await activeName(canvas)).toBe(last);
    await page.keyboard.press("Home");
    expect(await activeName(canvas)).toBe(first);
    await page.keyboard.press("End");
    expect(await activeName(canvas)).toBe(last);
    await page.keyboard.press("ArrowRight");
    expect(await activeName(canvas)).toBe(first);

    // Enter shows what it connects to; the migrated memory has no source to draw.
    await page.keyboard.press("Enter");
    const panel = page.getByRole("complementary", { name: "What it connects to" });
    await expect(panel.getByRole("heading", { level: 3 })).toHaveText(first);
    await expect(panel).toContainText(
      "It has no source to show: it was kept from before memory was kept per person. Check it in the list.",
    );
    await page.keyboard.press("Escape");
    await expect(page.getByRole("complementary", { name: "What it connects" })).toContainText(
      "Select anything to see what it connects to.",
    );

    // "+" and "-" zoom by 1.3.
    const fitted = await scaleOf(canvas);
    await page.keyboard.press("+");
    await expect.poll(() => scaleOf(canvas)).toBeCloseTo(Math.min(3, fitted * 1.3), 3);
    await page.keyboard.press("-");
    await expect.poll(() => scaleOf(canvas)).toBeCloseTo(fitted, 3);
    await page.getByRole("button", { name: "Zoom in" }).click();
    await expect.poll(() => scaleOf(canvas)).toBeCloseTo(Math.min(3, fitted * 1.3), 3);
    await page.getByRole("button", { name: "Fit everything in view" }).click();
    await expect.poll(() => scaleOf(canvas)).toBeCloseTo(fitted, 3);
    expect(pageProblems).toEqual([]);
  });
}

for (const motion of ["no-preference", "reduce"] as const) {
  test(`a node dragged with the pointer stays where it was left after switching tabs (motion: ${motion})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    await page.emulateMedia({ reducedMotion: motion });
    await standin.control<Seed>("POST", "/_control/agents/chat-seed", {});
    await signIn(page, standin, "light");
    const canvas = await openGraph(page);
    const node = canvas.getByRole("option", { name: "Huddle “Release sync”" });
    // Its square, not the name below it.
    const square = node.locator("rect");
    await square.scrollIntoViewIfNeeded();
    const before = await node.getAttribute("transform");
    const from = await centre(square);
    const to = { x: from.x + 70, y: from.y + 45 };
    const offTarget = async () => {
      const at = await centre(square);
      return Math.hypot(at.x - to.x, at.y - to.y);
    };

    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 6 });
    // While held it stays under the pointer.
    await expect.poll(offTarget).toBeLessThan(2);
    await page.mouse.up();
    // Let a reheated layout settle; with reduced motion nothing moves after the drop.
    await page.clock.runFor(15_000);
    if (motion === "reduce") expect(await offTarget()).toBeLessThan(1);
    const left = await node.getAttribute("transform");
    expect(left).not.toBe(before);
    const place = canvas.getByRole("option", { name: "#general", exact: true });
    const placeAt = await place.getAttribute("transform");

    await page.getByRole("tab", { name: /^Memories/ }).click();
    await expect(canvas).toBeHidden();
    await page.getByRole("tab", { name: "Graph" }).click();
    await expect(canvas).toBeVisible();
    // The view is fitted again (the user didn't zoom); the layout is the one left.
    await expect(node).toHaveAttribute("transform", left!);
    await expect(place).toHaveAttribute("transform", placeAt!);
    expect(pageProblems).toEqual([]);
  });
}

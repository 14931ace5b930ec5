// Reference pictures of Scout's page on its Overview against the stand-in's admin seed, in both
// themes, drawn with nothing refused by the page's policy. (The wizard's and the status
// reporter's pictures come with their own flows.)
import { openAgentPage, openedAgentSection, seedAgentAdmin } from "./agent-fixtures";
import { MIRA } from "./conversation-fixtures";
import { expect, test } from "./fixtures";
import { openSignedIn } from "./messages-fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

for (const theme of ["light", "dark"] as const) {
  test(`Scout's page on its Overview (${theme})`, async ({ page, standin, pageProblems }) => {
    await seedAgentAdmin(standin);
    await page.setViewportSize({ width: 1280, height: 860 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await openSignedIn(page, standin, MIRA);
    const scout = await openAgentPage(page);
    await expect(openedAgentSection(scout)).toHaveText(/^Overview/);
    await expect(
      scout.getByText("Ready · on Mira's laptop · Claude Code · Research and release notes"),
    ).toBeVisible();
    await expect(scout.getByRole("textbox", { name: "Purpose" })).toHaveValue(
      "Research and release notes",
    );
    await screenshot(page, `agent-page-${theme}`);
    expect(pageProblems).toEqual([]);
  });
}

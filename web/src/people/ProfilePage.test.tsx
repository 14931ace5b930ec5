import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Member } from "../lib/api/types";
import { ProfilePage } from "./ProfilePage";
import { canSave, pronounChoice, startForm, OTHER_PRONOUNS } from "./profile";
import { peopleHarness, type PeopleHarness } from "./testing";

const session = vi.hoisted(() => ({ setMe: vi.fn(), refreshMe: vi.fn() }));
vi.mock("../lib/accounts/session", async (original) => ({
  ...(await original<typeof import("../lib/accounts/session")>()),
  useSession: () => session,
}));

const SAVED = {
  name: "Nelka Dev",
  title: "Backend",
  pronouns: "she/her",
  timeZone: "Europe/Berlin",
  about: "Payments.",
};

describe("when Save is possible", () => {
  it.each([
    ["nothing changed", {}, false],
    ["only spaces added around a field", { title: "  Backend ", about: "Payments.\n" }, false],
    ["a field changed", { title: "Backend, billing" }, true],
    ["a field emptied", { about: "" }, true],
    ["the zone changed", { timeZone: "Asia/Kolkata" }, true],
    ["the name blank", { name: "   ", title: "Other" }, false],
  ])("%s", (_, change, possible) => {
    expect(canSave({ ...SAVED, ...change }, SAVED)).toBe(possible);
  });

  it("starts an unset zone from this computer's, which counts as a change", () => {
    const saved = { ...SAVED, timeZone: "" };
    const form = startForm(saved, "America/New_York");
    expect(form.timeZone).toBe("America/New_York");
    expect(canSave(form, saved)).toBe(true);
    expect(startForm(SAVED, "America/New_York").timeZone).toBe("Europe/Berlin");
  });

  it.each([
    ["", false, ""],
    ["they/them", false, "they/them"],
    [" he/him ", false, "he/him"],
    ["xe/xem", false, OTHER_PRONOUNS],
    ["", true, OTHER_PRONOUNS],
  ])("pronouns %j (free text chosen: %s) show as %j", (pronouns, other, choice) => {
    expect(pronounChoice(pronouns, other)).toBe(choice);
  });
});

let harness: PeopleHarness;
afterEach(() => harness?.fetch.restore());
beforeEach(() => {
  session.setMe.mockReset();
  session.refreshMe.mockReset();
});

async function openPage(
  options: { viewer?: Partial<Member>; role?: string; files?: boolean } = {},
) {
  harness = peopleHarness({
    ...options,
    viewer: {
      title: "Backend",
      pronouns: "she/her",
      timeZone: "Europe/Berlin",
      about: "Payments.",
      ...options.viewer,
    },
  });
  render(<ProfilePage />, { wrapper: harness.Wrapper });
  await act(async () => {});
  const form = screen.getByRole("form", { name: "Your profile" });
  return {
    form,
    field: (name: string) => within(form).getByRole("textbox", { name }),
    save: () => within(form).getByRole("button", { name: "Save" }),
    undo: () => within(form).getByRole("button", { name: "Undo changes" }),
    preview: () => screen.getByRole("complementary", { name: "How teammates see you" }),
  };
}

describe("the profile page", () => {
  it("names the server without its scheme", async () => {
    await openPage();
    expect(
      screen.getByText(
        "What teammates see when they open your profile. The same in every workspace on team.example.com, except your photo.",
      ),
    ).toBeInTheDocument();
  });

  it("enables Save for a real change, sends every field trimmed and shows it in the preview first", async () => {
    const page = await openPage();
    expect(page.field("What you do")).toHaveValue("Backend");
    expect(page.save()).toBeDisabled();
    await userEvent.type(page.field("What you do"), "   ");
    expect(page.save()).toBeDisabled();

    await userEvent.clear(page.field("What you do"));
    await userEvent.type(page.field("What you do"), "  Billing lead ");
    await userEvent.clear(page.field("About"));
    await userEvent.type(page.field("About"), "I look after invoices.");
    expect(within(page.preview()).getByText("Billing lead")).toBeInTheDocument();
    expect(within(page.preview()).getByText("I look after invoices.")).toBeInTheDocument();
    expect(page.form).toHaveTextContent("22/500 · What you work on");

    await userEvent.click(page.save());
    expect(harness.patches()).toEqual([
      {
        name: "Nelka Dev",
        title: "Billing lead",
        pronouns: "she/her",
        timeZone: "Europe/Berlin",
        about: "I look after invoices.",
      },
    ]);
    expect(await screen.findByText("Profile saved")).toBeInTheDocument();
    expect(session.setMe).toHaveBeenCalledTimes(1);
    expect(page.field("What you do")).toHaveValue("Billing lead");
    expect(page.save()).toBeDisabled();
  });

  it("refuses a blank name", async () => {
    const page = await openPage();
    await userEvent.clear(page.field("Name"));
    await userEvent.type(page.field("What you do"), "!");
    expect(within(page.form).getByText("Enter your name")).toBeInTheDocument();
    expect(page.save()).toBeDisabled();
    expect(within(page.preview()).getByText("Your name")).toBeInTheDocument();
  });

  it("puts back the saved values with Undo", async () => {
    const page = await openPage();
    expect(page.undo()).toBeDisabled();
    await userEvent.clear(page.field("Name"));
    await userEvent.type(page.field("Name"), "Nel");
    await userEvent.type(page.field("About"), " More.");
    await userEvent.click(page.undo());
    expect(page.field("Name")).toHaveValue("Nelka Dev");
    expect(page.field("About")).toHaveValue("Payments.");
    expect(page.undo()).toBeDisabled();
    expect(page.save()).toBeDisabled();
    expect(harness.patches()).toEqual([]);
  });

  it("takes an unset zone from this computer and says so", async () => {
    const page = await openPage({ viewer: { timeZone: "" } });
    expect(within(page.form).getByRole("button", { name: "Time zone" })).toHaveTextContent(
      "America/New York",
    );
    expect(
      within(page.form).getByText(
        "Taken from this computer. Save to show teammates your local time.",
      ),
    ).toBeInTheDocument();
    await userEvent.click(page.save());
    expect(harness.patches()).toEqual([expect.objectContaining({ timeZone: "America/New_York" })]);
  });

  it("keeps the typed values when the server refuses", async () => {
    const page = await openPage();
    harness.fetch.routes["PATCH /api/me"] = { status: 400, json: { error: "Title is too long." } };
    await userEvent.type(page.field("What you do"), " and more");
    await userEvent.click(page.save());
    expect(await screen.findByText("Title is too long.")).toBeInTheDocument();
    expect(page.field("What you do")).toHaveValue("Backend and more");
    expect(page.save()).toBeEnabled();
  });

  it.each([
    [
      "owner",
      "Photos need the workspace's file storage. Turn it on under Workspace › File storage.",
    ],
    [
      "member",
      "Photos need the workspace's file storage, which isn't on. A workspace owner can turn it on.",
    ],
  ])("without file storage tells the %s why photos are off", async (role, reason) => {
    const page = await openPage({ role, files: false });
    expect(within(page.form).getByRole("button", { name: "Upload a photo" })).toBeDisabled();
    expect(within(page.form).getByText(reason)).toBeInTheDocument();
  });

  it("with file storage offers a photo for this workspace only", async () => {
    const page = await openPage();
    expect(within(page.form).getByRole("button", { name: "Upload a photo" })).toBeEnabled();
    expect(
      within(page.form).getByText("For Atlas only. Each workspace keeps its own."),
    ).toBeInTheDocument();
  });
});

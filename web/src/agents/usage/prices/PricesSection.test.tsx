import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { settingsHarness, type Harness } from "../../../settings/harness";
import { PricesSection } from ".";

let harness: Harness;
afterEach(() => harness.fetch.restore());
vi.setConfig({ testTimeout: 15_000 });

async function show(prices: unknown, { role = "owner", unpriced = 3, reply = {} } = {}) {
  harness = settingsHarness({ role, features: ["usage"] });
  harness.fetch.routes["GET /api/usage/prices"] = { json: prices, ...reply };
  const onChanged = vi.fn();
  render(<PricesSection unpriced={unpriced} onChanged={onChanged} />, {
    wrapper: harness.Wrapper,
  });
  await act(async () => {});
  return { onChanged };
}

const puts = () => harness.fetch.requests.filter((r) => r.method === "PUT");

describe("prices", () => {
  it("starts with one empty row, refuses a star in a name, and sends empty cache prices as null", async () => {
    const { onChanged } = await show([]);
    expect(
      await screen.findByText(
        "3 runs have no cost: Codex doesn't report one. Set what its models cost and reports price those runs, earlier ones too.",
      ),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Set prices" }));
    const form = screen.getByRole("form", { name: "Prices" });
    const save = within(form).getByRole("button", { name: "Save prices" });
    expect(within(form).getAllByRole("textbox", { name: "Model" })).toHaveLength(1);
    // An untouched row isn't marked, but can't be saved either.
    expect(within(form).queryByRole("alert")).toBeNull();
    expect(save).toBeDisabled();

    await userEvent.type(within(form).getByRole("textbox", { name: "Model" }), "gpt-*");
    await userEvent.type(within(form).getByRole("textbox", { name: "Input" }), "$1.25/M");
    await userEvent.type(within(form).getByRole("textbox", { name: "Output" }), "10");
    expect(within(form).getByRole("textbox", { name: "Input" })).toHaveValue("1.25");
    expect(within(form).getByRole("alert")).toHaveTextContent(
      "* stands alone: it covers any other model.",
    );
    expect(within(form).getByRole("textbox", { name: "Model" })).toHaveAttribute(
      "aria-invalid",
      "true",
    );
    expect(save).toBeDisabled();

    await userEvent.clear(within(form).getByRole("textbox", { name: "Model" }));
    await userEvent.type(within(form).getByRole("textbox", { name: "Model" }), "gpt-5");
    await userEvent.click(within(form).getByRole("button", { name: "Add a model" }));
    const models = within(form).getAllByRole("textbox", { name: "Model" });
    await userEvent.type(models[1]!, " GPT-5 ");
    await userEvent.type(within(form).getAllByRole("textbox", { name: "Input" })[1]!, "3");
    await userEvent.type(within(form).getAllByRole("textbox", { name: "Output" })[1]!, "15");
    expect(within(form).getByRole("alert")).toHaveTextContent("gpt-5 is listed twice.");
    expect(save).toBeDisabled();
    await userEvent.clear(models[1]!);
    await userEvent.type(models[1]!, "*");
    await userEvent.type(within(form).getAllByRole("textbox", { name: "Cached input" })[1]!, "0.3");
    expect(save).toBeEnabled();

    const saved = [
      { model: "gpt-5", input: 1.25, output: 10, cacheRead: null, cacheWrite: null },
      { model: "*", input: 3, output: 15, cacheRead: 0.3, cacheWrite: null },
    ];
    harness.fetch.routes["PUT /api/usage/prices"] = { json: saved };
    await userEvent.click(save);
    await waitFor(() => expect(onChanged).toHaveBeenCalledTimes(1));
    expect(puts()[0]!.body).toEqual({ prices: saved });
    expect(
      screen.getByText("Prices saved. Reports use them for every run without a cost."),
    ).toBeInTheDocument();

    // The table shows what was saved.
    const table = screen.getByRole("table");
    const rows = within(table)
      .getAllByRole("row")
      .map((r) => r.textContent);
    expect(rows).toEqual([
      "ModelInputOutputCached inputCache writes",
      "gpt-5$1.25$10As inputAs input",
      "Any other model$3$15$0.3As input",
    ]);
    expect(screen.getByRole("button", { name: "Change" })).toBeInTheDocument();
  });

  it("keeps the editor open when the server refuses, and Cancel leaves the table as it was", async () => {
    const { onChanged } = await show([
      { model: "gpt-5", input: 1.25, output: 10, cacheRead: 0.125, cacheWrite: null },
    ]);
    await userEvent.click(await screen.findByRole("button", { name: "Change" }));
    const form = screen.getByRole("form", { name: "Prices" });
    expect(within(form).getByRole("textbox", { name: "Cached input" })).toHaveValue("0.125");
    await userEvent.click(within(form).getByRole("button", { name: "Remove this model" }));
    harness.fetch.routes["PUT /api/usage/prices"] = {
      status: 400,
      json: { error: "Prices must be numbers." },
    };
    await userEvent.click(within(form).getByRole("button", { name: "Save prices" }));
    expect(await screen.findByText("Prices must be numbers.")).toBeInTheDocument();
    expect(puts()[0]!.body).toEqual({ prices: [] });
    expect(screen.getByRole("form", { name: "Prices" })).toBeInTheDocument();
    expect(onChanged).not.toHaveBeenCalled();

    await userEvent.click(within(form).getByRole("button", { name: "Cancel" }));
    expect(screen.getByRole("row", { name: /gpt-5/ })).toHaveTextContent("$0.125");
  });

  it("is for workspace owners only", async () => {
    await show([], { role: "member" });
    expect(screen.queryByRole("heading", { name: "Prices" })).toBeNull();
    expect(harness.fetch.requests.some((r) => r.url.includes("/api/usage/prices"))).toBe(false);
  });

  it("says when the prices couldn't load, and tries again", async () => {
    await show({ error: "Down." }, { unpriced: 0, reply: { status: 500 } });
    expect(await screen.findByRole("alert")).toHaveTextContent("Couldn't load prices: Down.");
    harness.fetch.routes["GET /api/usage/prices"] = { json: [] };
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(
      await screen.findByText(
        "Claude Code reports what each run costs. For runtimes that don't, like Codex, set what their models cost here.",
      ),
    ).toBeInTheDocument();
  });
});

// @vitest-environment node
import { createPremadeRegistry, PREMADE_ROWS, type PremadeJob } from "./registry";

const Nothing = () => null;
const job = (id: "status_reporter" | "stand_in"): PremadeJob => ({
  ...PREMADE_ROWS[id],
  Flow: Nothing,
  Page: Nothing,
});

describe("the premade registry", () => {
  it("lists the jobs in their fixed order, whatever order they register in", () => {
    const registry = createPremadeRegistry();
    registry.register(job("stand_in"));
    registry.register(job("status_reporter"));
    expect(registry.list().map((j) => j.job)).toEqual(["status_reporter", "stand_in"]);
    expect(registry.list()).toBe(registry.list());
    expect(registry.list()[1]!.label).toBe("Stand-in");
  });

  it.each([[undefined], [null], [""], ["directory"], ["stand_in"]])(
    "finds nothing for %j",
    (id) => {
      const registry = createPremadeRegistry([job("status_reporter")]);
      expect(registry.get(id)).toBeUndefined();
    },
  );

  it("finds a registered job's entry, with its flow and page", () => {
    const reporter = job("status_reporter");
    const registry = createPremadeRegistry([reporter]);
    expect(registry.get("status_reporter")).toBe(reporter);
  });

  it("undoes a registration, but not one that replaced it", () => {
    const registry = createPremadeRegistry();
    const listener = vi.fn();
    registry.subscribe(listener);
    const first = job("status_reporter");
    const undoFirst = registry.register(first);
    const second = job("status_reporter");
    const undoSecond = registry.register(second);
    expect(listener).toHaveBeenCalledTimes(2);

    undoFirst();
    expect(registry.get("status_reporter")).toBe(second);
    expect(listener).toHaveBeenCalledTimes(2);

    undoSecond();
    expect(registry.get("status_reporter")).toBeUndefined();
    expect(registry.list()).toEqual([]);
    expect(listener).toHaveBeenCalledTimes(3);
  });
});

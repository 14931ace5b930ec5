import "@testing-library/jest-dom/vitest";
import { afterAll } from "vitest";
import { iconsSettled } from "./ui/icons/iconSet";

// The icon drawings load lazily; a load still in flight when a file's environment is torn
// down would fail the run.
afterAll(() => iconsSettled());

// findBy… and waitFor wait on rendering, which a busy machine does slowly; they end once it's
// done. Files in Node's environment have no page to wait on.
if (typeof document !== "undefined") {
  (await import("@testing-library/dom")).configure({ asyncUtilTimeout: 5_000 });
}

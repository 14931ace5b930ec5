import "@testing-library/jest-dom/vitest";
import { afterAll } from "vitest";
import { iconsSettled } from "./ui/icons/iconSet";

// The icon drawings load lazily; a load still in flight when a file's environment is torn
// down would fail the run.
afterAll(() => iconsSettled());

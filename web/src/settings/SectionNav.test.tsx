import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { optionLabel, SectionNav, sectionKeyStep, type SectionNavItem } from "./SectionNav";

const SECTIONS: SectionNavItem[] = [
  { id: "overview", label: "Overview" },
  { id: "members", label: "Members", meta: "4", tone: "count" },
  { id: "storage", label: "File storage", meta: "On", tone: "on" },
];

function Harness({ narrow, hosted }: { narrow?: boolean; hosted?: boolean }) {
  const [active, setActive] = useState("overview");
  return (
    <SectionNav
      sections={SECTIONS}
      active={active}
      onSelect={setActive}
      label="Workspace sections"
      narrow={narrow}
      hosted={hosted}
    >
      <p>Showing {active}</p>
    </SectionNav>
  );
}

it.each([
  ["ArrowDown", 2, 0],
  ["ArrowUp", 0, 2],
  ["Home", 1, 0],
  ["End", 0, 2],
  ["a", 1, -1],
])("%s from %i goes to %i", (key, at, next) => {
  expect(sectionKeyStep(key, at, 3)).toBe(next);
});

it("moves through the tabs with the keyboard, focus following", async () => {
  render(<Harness />);
  const tabs = screen.getAllByRole("tab");
  expect(tabs[2]).toHaveTextContent("File storageOn");
  await userEvent.click(tabs[0]!);
  await userEvent.keyboard("{ArrowUp}");
  expect(screen.getByText("Showing storage")).toBeInTheDocument();
  expect(tabs[2]).toHaveFocus();
  await userEvent.keyboard("{Home}");
  expect(screen.getByText("Showing overview")).toBeInTheDocument();
});

it("becomes a select when narrow, and draws only the content when hosted", () => {
  const { unmount } = render(<Harness narrow />);
  expect(screen.queryByRole("tablist")).toBeNull();
  expect(optionLabel(SECTIONS[1]!)).toBe("Members · 4");
  expect(optionLabel(SECTIONS[0]!)).toBe("Overview");
  unmount();
  render(<Harness hosted />);
  expect(screen.queryByRole("tablist")).toBeNull();
  expect(screen.getByText("Showing overview")).toBeInTheDocument();
});

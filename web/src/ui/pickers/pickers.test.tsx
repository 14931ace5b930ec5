import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { dateTimeSummary, pickDay, roundUpToStep, timeBoundsOn, timeSteps } from "../../lib/dates";
import { preloadIcons } from "../icons/iconSet";
import { DateTimePicker } from "./DateTimePicker";
import { DayPicker } from "./DayPicker";
import { TimePicker } from "./TimePicker";

// Wednesday 14 October 2026, 15:20 in New York.
const NOW = new Date(2026, 9, 14, 15, 20);
const at = (y: number, m: number, d: number, h = 0, mi = 0) => new Date(y, m - 1, d, h, mi);

beforeAll(async () => {
  await preloadIcons();
});

function Day(props: {
  initial?: Date | null;
  min?: Date;
  max?: Date;
  locale?: string;
  onInvalid?: (e: string | null) => void;
  onChange?: (d: Date | null) => void;
}) {
  const [value, setValue] = useState<Date | null>(props.initial ?? null);
  return (
    <DayPicker
      value={value}
      onChange={(d) => {
        props.onChange?.(d);
        setValue(d);
      }}
      min={props.min}
      max={props.max}
      onInvalid={props.onInvalid}
      locale={props.locale ?? "en-US"}
      now={() => NOW}
    />
  );
}

describe("day picker field", () => {
  it.each([
    ["tomorrow", at(2026, 10, 15), "Tomorrow"],
    ["next mon", at(2026, 10, 19), "Mon Oct 19"],
    ["21 Oct", at(2026, 10, 21), "Wed Oct 21"],
  ])("accepts %s", (typed, day, shown) => {
    const onChange = vi.fn();
    render(<Day onChange={onChange} />);
    const field = screen.getByRole("textbox", { name: "Day" });
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onChange).toHaveBeenCalledWith(day);
    expect(field).toHaveValue(shown);
  });

  it.each([
    ["someday", {}, "Try “tomorrow”, “next mon” or “21 Oct”."],
    ["yesterday", { min: NOW }, "Pick today or later."],
    ["tomorrow", { min: at(2026, 10, 16, 12) }, "Pick fri oct 16 or later."],
    ["in 3 months", { max: at(2026, 12, 31) }, "That's too far ahead."],
  ])("reports %s as an error", (typed, range, error) => {
    const onInvalid = vi.fn();
    const onChange = vi.fn();
    render(<Day {...range} onInvalid={onInvalid} onChange={onChange} />);
    const field = screen.getByRole("textbox", { name: "Day" });
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.blur(field);
    expect(onInvalid).toHaveBeenLastCalledWith(error);
    expect(field).toHaveAttribute("aria-invalid", "true");
    expect(onChange).not.toHaveBeenCalled();
  });

  it("clears the value for empty text", () => {
    const onChange = vi.fn();
    render(<Day initial={at(2026, 10, 20)} onChange={onChange} />);
    const field = screen.getByRole("textbox", { name: "Day" });
    fireEvent.change(field, { target: { value: "" } });
    fireEvent.keyDown(field, { key: "Tab" });
    expect(onChange).toHaveBeenCalledWith(null);
  });
});

describe("calendar", () => {
  const openCalendar = () => {
    fireEvent.click(screen.getByRole("button", { name: "Choose Day from a calendar" }));
    return screen.getByRole("dialog", { name: "Day" });
  };

  it("starts weeks on the locale's first day", () => {
    const { unmount } = render(<Day locale="en-US" />);
    expect(within(openCalendar()).getAllByRole("columnheader")[0]).toHaveTextContent("Sun");
    unmount();
    render(<Day locale="de-DE" />);
    expect(within(openCalendar()).getAllByRole("columnheader")[0]).toHaveTextContent("Mo");
  });

  it("announces days and moves with the keyboard", () => {
    const onChange = vi.fn();
    render(<Day onChange={onChange} />);
    const pop = openCalendar();
    expect(within(pop).getByText("October 2026")).toBeInTheDocument();
    const today = within(pop).getByRole("button", { name: "Wednesday, October 14, 2026, today" });
    expect(today).toHaveFocus();
    fireEvent.keyDown(today, { key: "ArrowDown" });
    fireEvent.keyDown(document.activeElement!, { key: "ArrowRight" });
    expect(document.activeElement).toHaveAccessibleName("Thursday, October 22, 2026");
    fireEvent.keyDown(document.activeElement!, { key: "End" });
    expect(document.activeElement).toHaveAccessibleName("Saturday, October 24, 2026");
    fireEvent.keyDown(document.activeElement!, { key: "Home" });
    expect(document.activeElement).toHaveAccessibleName("Sunday, October 18, 2026");
    fireEvent.keyDown(document.activeElement!, { key: "PageDown", shiftKey: true });
    expect(document.activeElement).toHaveAccessibleName("Monday, October 18, 2027");
    fireEvent.keyDown(document.activeElement!, { key: "Enter" });
    expect(onChange).toHaveBeenCalledWith(at(2027, 10, 18));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("textbox", { name: "Day" })).toHaveFocus();
  });

  it("pages from 31 January to the last day of February", () => {
    render(<Day initial={at(2027, 1, 31)} />);
    openCalendar();
    fireEvent.keyDown(document.activeElement!, { key: "PageDown" });
    expect(document.activeElement).toHaveAccessibleName("Sunday, February 28, 2027");
    fireEvent.keyDown(document.activeElement!, { key: "PageUp" });
    expect(document.activeElement).toHaveAccessibleName("Thursday, January 28, 2027");
  });

  it("disables days and months outside the range, and closes on Escape", () => {
    render(<Day min={at(2026, 10, 10)} max={at(2026, 11, 20)} />);
    const pop = openCalendar();
    expect(within(pop).getByRole("button", { name: "Previous month" })).toBeDisabled();
    expect(within(pop).getByRole("button", { name: "Next month" })).toBeEnabled();
    expect(within(pop).getByRole("button", { name: "Friday, October 9, 2026" })).toBeDisabled();
    fireEvent.click(within(pop).getByRole("button", { name: "Next month" }));
    expect(within(pop).getByRole("button", { name: "Next month" })).toBeDisabled();
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("moves the calendar to a typed date", () => {
    render(<Day />);
    const field = screen.getByRole("textbox", { name: "Day" });
    fireEvent.change(field, { target: { value: "3 mar 2027" } });
    const pop = openCalendar();
    expect(within(pop).getByText("March 2027")).toBeInTheDocument();
  });
});

function Time(props: { min?: string; max?: string; onInvalid?: (e: string | null) => void }) {
  const [value, setValue] = useState<string | null>("10:10");
  return (
    <>
      <TimePicker value={value} onChange={setValue} locale="en-US" {...props} />
      <output>{value ?? "none"}</output>
    </>
  );
}

describe("time picker", () => {
  it.each([
    ["12am", "00:00"],
    ["7.45", "07:45"],
    ["930", "09:30"],
  ])("takes a typed %s", (typed, value) => {
    render(<Time />);
    const field = screen.getByRole("combobox", { name: "Time" });
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(screen.getByRole("status")).toHaveTextContent(value);
  });

  it.each([
    ["8am", "Pick 9:00 AM or later."],
    ["6pm", "Pick 5:00 PM or earlier."],
    ["24:00", "Try “9am”, “14:30” or “noon”."],
  ])("refuses %s", (typed, error) => {
    const onInvalid = vi.fn();
    render(<Time min="09:00" max="17:00" onInvalid={onInvalid} />);
    const field = screen.getByRole("combobox", { name: "Time" });
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.blur(field);
    expect(onInvalid).toHaveBeenLastCalledWith(error);
    expect(screen.getByRole("status")).toHaveTextContent("10:10");
  });

  it("opens at the first time after the value and moves by steps and hours", () => {
    render(<Time />);
    const field = screen.getByRole("combobox", { name: "Time" });
    fireEvent.keyDown(field, { key: "ArrowDown" });
    const active = () => document.getElementById(field.getAttribute("aria-activedescendant")!);
    expect(active()).toHaveTextContent("10:15 AM");
    fireEvent.keyDown(field, { key: "ArrowDown" });
    expect(active()).toHaveTextContent("10:30 AM");
    fireEvent.keyDown(field, { key: "PageDown" });
    expect(active()).toHaveTextContent("11:30 AM");
    fireEvent.keyDown(field, { key: "PageUp" });
    fireEvent.keyDown(field, { key: "ArrowUp" });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(screen.getByRole("status")).toHaveTextContent("10:15");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("drops typed text on Escape", () => {
    render(<Time />);
    const field = screen.getByRole("combobox", { name: "Time" });
    fireEvent.change(field, { target: { value: "nonsense" } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(field).toHaveValue("10:10 AM");
  });
});

describe("date and time rules", () => {
  it("lists the steps within the bounds of the day", () => {
    expect(timeSteps(15)).toHaveLength(96);
    expect(timeSteps(30, "15:21", "17:00")).toEqual(["15:30", "16:00", "16:30", "17:00"]);
    const min = new Date(2026, 9, 14, 15, 20, 30);
    expect(timeBoundsOn(at(2026, 10, 14), min, at(2026, 10, 20, 18))).toEqual({ min: "15:21" });
    expect(timeBoundsOn(at(2026, 10, 20), min, at(2026, 10, 20, 18))).toEqual({ max: "18:00" });
    expect(timeBoundsOn(at(2026, 10, 16), min, at(2026, 10, 20, 18))).toEqual({});
  });

  it("keeps the chosen time when a day is picked, within the bounds", () => {
    const min = new Date(2026, 9, 14, 15, 20, 30);
    expect(pickDay(at(2026, 10, 20), "14:00", 15, min, null)).toEqual(at(2026, 10, 20, 14, 0));
    expect(pickDay(at(2026, 10, 20), null, 15, min, null)).toEqual(at(2026, 10, 20, 9, 0));
    expect(pickDay(at(2026, 10, 14), "09:00", 15, min, null)).toEqual(at(2026, 10, 14, 15, 30));
    expect(pickDay(at(2026, 10, 30), "18:00", 15, null, at(2026, 10, 30, 17, 0))).toEqual(
      at(2026, 10, 30, 17, 0),
    );
    expect(roundUpToStep(at(2026, 10, 14, 15, 45), 15)).toEqual(at(2026, 10, 14, 15, 45));
  });

  it.each([
    [at(2026, 10, 15, 9, 0), "Sends tomorrow at 9:00 AM (in 18 hours)"],
    [at(2026, 10, 14, 17, 0), "Sends today at 5:00 PM (in 2 hours)"],
    [at(2026, 10, 20, 9, 30), "Sends on Tue Oct 20 at 9:30 AM (in 6 days)"],
    [at(2026, 11, 10, 9, 0), "Sends on Tue Nov 10 at 9:00 AM EST (in 27 days)"],
    [at(2026, 10, 14, 15, 0), "That time has already passed."],
    [at(2026, 10, 14, 15, 40), "Pick today at 4:00 PM or later."],
    [at(2027, 10, 14, 15, 0), "That's too far ahead."],
  ])("summarises %s", (value, text) => {
    expect(
      dateTimeSummary("Sends", value, NOW, at(2026, 10, 14, 16), at(2027, 1, 1), "en-US"),
    ).toBe(text);
  });

  it("applies a picked time to the chosen day and shows the summary line", () => {
    function Host() {
      const [value, setValue] = useState<Date | null>(at(2026, 10, 15, 9, 0));
      return (
        <DateTimePicker
          value={value}
          onChange={setValue}
          summary="Reminds you"
          locale="en-US"
          now={() => NOW}
        />
      );
    }
    render(<Host />);
    expect(screen.getByText("Reminds you tomorrow at 9:00 AM (in 18 hours)")).toBeInTheDocument();
    const time = screen.getByRole("combobox", { name: "Time" });
    fireEvent.change(time, { target: { value: "2pm" } });
    act(() => {
      fireEvent.keyDown(time, { key: "Enter" });
    });
    expect(screen.getByText("Reminds you tomorrow at 2:00 PM (in 23 hours)")).toBeInTheDocument();
    fireEvent.change(time, { target: { value: "25:00" } });
    fireEvent.blur(time);
    expect(screen.getByText("Try “9am”, “14:30” or “noon”.")).toBeInTheDocument();
  });
});

import { act, fireEvent, render, screen } from "@testing-library/react";
import { DELETE_ARM_MS, DeleteEntry } from "./DeleteEntry";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const entry = () => screen.getByRole("menuitem");

it("arms on the first click, falls back after four seconds, and sends only on a second click", async () => {
  const onDelete = vi.fn(async () => {});
  render(<DeleteEntry timeLeft="9 min left" onDelete={onDelete} />);
  expect(entry()).toHaveTextContent("Delete message");
  expect(entry()).toHaveTextContent("For everyone · 9 min left");

  fireEvent.click(entry());
  expect(entry()).toHaveTextContent("Click again to delete");
  expect(entry()).toHaveTextContent("For everyone, with its files. It can't be undone.");
  act(() => vi.advanceTimersByTime(DELETE_ARM_MS - 1));
  expect(entry()).toHaveTextContent("Click again to delete");
  act(() => vi.advanceTimersByTime(1));
  expect(entry()).toHaveTextContent("Delete message");
  expect(onDelete).not.toHaveBeenCalled();

  // Fallen back, a click arms again rather than deleting.
  fireEvent.click(entry());
  expect(onDelete).not.toHaveBeenCalled();
  act(() => vi.advanceTimersByTime(2000));
  await act(async () => fireEvent.click(entry()));
  expect(onDelete).toHaveBeenCalledTimes(1);
});

it("sends once however often it is clicked while the delete is on its way", async () => {
  let finish!: () => void;
  const onDelete = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
  render(<DeleteEntry timeLeft="under a minute left" onDelete={onDelete} />);
  fireEvent.click(entry());
  fireEvent.click(entry());
  fireEvent.click(entry());
  fireEvent.click(entry());
  expect(onDelete).toHaveBeenCalledTimes(1);
  await act(async () => finish());
  expect(entry()).toHaveTextContent("Delete message");
});

// A field edit through the store's optimistic update; a refusal shows as a danger toast and the
// store puts the old record back.
import { useCallback } from "react";
import { errorText } from "../../../lib/api";
import { useToast } from "../../../ui";
import type { SnoozePreset, TodoChanges } from "../client";
import { tomorrowAtNine, whenPhrase } from "../rules";
import { useTodos } from "../store";
import type { TodoRecord } from "./model";

export function useTodoChange(todoId: string) {
  const store = useTodos();
  const toast = useToast();
  return useCallback(
    async (patch: TodoChanges): Promise<boolean> => {
      try {
        await store.update(todoId, patch);
        return true;
      } catch (e) {
        toast(errorText(e), { tone: "danger" });
        return false;
      }
    },
    [store, todoId, toast],
  );
}

/** "In 20 min", "In 1 hour", "Tomorrow 9:00": the reminder presets, answered with a toast. */
export function useSnooze(todoId: string, now: () => Date) {
  const store = useTodos();
  const toast = useToast();
  return useCallback(
    async (preset: SnoozePreset) => {
      const clock = now();
      const tomorrow = tomorrowAtNine(clock);
      try {
        const t = await store.api.snooze(
          todoId,
          preset,
          preset === "tomorrow" ? tomorrow.toISOString() : undefined,
        );
        store.upsert(t);
        const when = (t as TodoRecord).remindAt;
        toast(`I'll remind you ${whenPhrase(when ? new Date(when) : tomorrow, clock)}`, {
          tone: "ok",
        });
      } catch (e) {
        toast(errorText(e), { tone: "danger" });
      }
    },
    [store, todoId, now, toast],
  );
}

export const SNOOZES: { preset: SnoozePreset; label: string }[] = [
  { preset: "20m", label: "In 20 min" },
  { preset: "1h", label: "In 1 hour" },
  { preset: "tomorrow", label: "Tomorrow 9:00" },
];

export const PRIORITIES: { value: "high" | "normal" | "low"; label: string }[] = [
  { value: "high", label: "High" },
  { value: "normal", label: "Normal" },
  { value: "low", label: "Low" },
];

export const REPEATS: { value: "none" | "daily" | "weekly" | "monthly"; label: string }[] = [
  { value: "none", label: "Doesn't repeat" },
  { value: "daily", label: "Every day" },
  { value: "weekly", label: "Every week, on…" },
  { value: "monthly", label: "Every month" },
];

// When a scheduled message may go out, and which custom time the pop-over starts from.

/**
 * The next full hour when it falls between 08:00 and 21:59; before that 09:00 of its day;
 * after 21:59 09:00 of the day after.
 */
export function customDefault(now: Date): Date {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate(), now.getHours() + 1, 0);
  const hour = next.getHours();
  if (hour >= 8 && hour <= 21) return next;
  const day = hour >= 22 ? next.getDate() + 1 : next.getDate();
  return new Date(next.getFullYear(), next.getMonth(), day, 9, 0);
}

/** From a minute from now to 23:59 on the day before the same date next year. */
export function scheduleBounds(now: Date): { min: Date; max: Date } {
  const min = new Date(now.getTime() + 60_000);
  const max = new Date(now.getFullYear() + 1, now.getMonth(), now.getDate() - 1, 23, 59);
  return { min, max };
}

/** Whether a chosen time can still be scheduled: later than now and not past the range. */
export function canScheduleAt(at: Date, now: Date): boolean {
  return at.getTime() > now.getTime() && at.getTime() <= scheduleBounds(now).max.getTime();
}

// What the user's locale says about dates: day or month first, first day of the week, clock.

export function defaultLocale(): string {
  const given = (typeof navigator !== "undefined" && navigator.language) || "";
  // WebKitGTK under LANG=C says "C", which Intl refuses: formatting with it would throw.
  try {
    return Intl.getCanonicalLocales(given)[0] ?? "en-US";
  } catch {
    return "en-US";
  }
}

/** Whether the locale writes the day before the month (tested with 31 December 2000). */
export function isDayFirst(locale: string = defaultLocale()): boolean {
  try {
    const parts = new Intl.DateTimeFormat(locale, {
      day: "numeric",
      month: "numeric",
      year: "numeric",
    }).formatToParts(new Date(2000, 11, 31));
    const day = parts.findIndex((p) => p.type === "day");
    const month = parts.findIndex((p) => p.type === "month");
    return day >= 0 && month >= 0 && day < month;
  } catch {
    return false;
  }
}

const SUNDAY_REGIONS = new Set([
  "US",
  "CA",
  "JP",
  "BR",
  "IL",
  "PH",
  "MX",
  "IN",
  "KR",
  "TW",
  "HK",
  "ZA",
  "AU",
]);

interface WeekInfoLocale {
  getWeekInfo?: () => { firstDay?: number };
  weekInfo?: { firstDay?: number };
}

/** First day of the week, Sunday as 0. */
export function firstDayOfWeek(locale: string = defaultLocale()): number {
  try {
    const loc = new Intl.Locale(locale) as Intl.Locale & WeekInfoLocale;
    const info = typeof loc.getWeekInfo === "function" ? loc.getWeekInfo() : loc.weekInfo;
    if (info && typeof info.firstDay === "number") return info.firstDay % 7;
    const region = loc.maximize().region ?? "";
    return SUNDAY_REGIONS.has(region) ? 0 : 1;
  } catch {
    return 0;
  }
}

// Building a formatter is costly and lists format dozens of times per render.
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatter(locale: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `${locale}|${JSON.stringify(options)}`;
  let f = formatters.get(key);
  if (!f) {
    try {
      f = new Intl.DateTimeFormat(locale, options);
    } catch {
      f = new Intl.DateTimeFormat("en-US", options);
    }
    formatters.set(key, f);
  }
  return f;
}

/** Whether the locale's hour cycle is h11 or h12. */
export function uses12HourClock(locale: string = defaultLocale()): boolean {
  const cycle = formatter(locale, { hour: "numeric" }).resolvedOptions().hourCycle;
  return cycle === "h11" || cycle === "h12";
}

// ICU writes a narrow no-break space before AM/PM; people type and read a plain space.
const tidy = (s: string) => s.replace(/[\u202f\u00a0]/g, " ");

export function formatWith(d: Date, locale: string, options: Intl.DateTimeFormatOptions): string {
  return tidy(formatter(locale, options).format(d));
}

/** A time of day in the locale's clock: "9:00 AM" or "09:00". */
export function localeTime(d: Date, locale: string = defaultLocale()): string {
  const twelve = uses12HourClock(locale);
  return formatWith(d, locale, {
    hour: twelve ? "numeric" : "2-digit",
    minute: "2-digit",
    hour12: twelve,
  });
}

/** An "HH:MM" value in the locale's clock. */
export function formatTimeValue(value: string, locale: string = defaultLocale()): string {
  const m = /^(\d{2}):(\d{2})$/.exec(value);
  if (!m) return value;
  return localeTime(new Date(2000, 0, 1, Number(m[1]), Number(m[2])), locale);
}

/** Short name of the time zone in effect at that moment ("EST", "GMT+2"). */
export function shortZoneName(d: Date, locale: string = defaultLocale()): string {
  const parts = formatter(locale, { timeZoneName: "short" }).formatToParts(d);
  return parts.find((p) => p.type === "timeZoneName")?.value ?? "";
}

// The report's top: budget notices and the four figures.
import { Button } from "../../ui";
import type { UsageNoticeRecord, UsageTotals } from "./client";
import { figures, noticeText, type NoticeNames } from "./phrases";

export interface NoticesProps {
  notices: readonly UsageNoticeRecord[];
  names: NoticeNames;
  onDismiss(id: string): void;
}

export function Notices({ notices, names, onDismiss }: NoticesProps) {
  if (!notices.length) return null;
  return (
    <ul className="pm-usage-notices">
      {notices.map((n) => (
        <li key={n.id} className="pm-usage-notice" data-level={n.level} role="status">
          <span className="pm-usage-notice__text">{noticeText(n, names)}</span>
          <Button variant="ghost" size="sm" onClick={() => onDismiss(n.id)}>
            Dismiss
          </Button>
        </li>
      ))}
    </ul>
  );
}

export interface FiguresProps {
  totals: UsageTotals;
  previous: UsageTotals | null;
  days: number;
}

export function Figures({ totals, previous, days }: FiguresProps) {
  return (
    <dl className="pm-usage-figures">
      {figures(totals, previous, days).map((f) => (
        <div key={f.id} className="pm-usage-figure" data-figure={f.id}>
          <dt className="pm-usage-figure__label">{f.label}</dt>
          <dd className="pm-usage-figure__value">{f.value}</dd>
          {f.detail && <dd className="pm-usage-figure__detail">{f.detail}</dd>}
        </div>
      ))}
    </dl>
  );
}

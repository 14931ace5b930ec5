// The three numbers over the tabs, and the denials list they open.
import { useId, useState } from "react";
import { useMemory } from "./context";
import {
  DENIAL_NOTE,
  denialLine,
  denialsFigure,
  denialsToggle,
  hiddenDenials,
  learnedThisWeek,
  recalledPerRun,
  type Figure,
} from "./numbers";
import type { Namer } from "./phrases";

function FigureCard({
  title,
  figure,
  children,
}: {
  title: string;
  figure: Figure;
  children?: React.ReactNode;
}) {
  const id = useId();
  return (
    <div
      className="pm-memfigure"
      role="group"
      aria-labelledby={id}
      data-marked={figure.marked || undefined}
    >
      <span className="pm-memfigure__title" id={id}>
        {title}
      </span>
      <span className="pm-memfigure__value">{figure.value}</span>
      <span className="pm-memfigure__detail">
        {figure.detail}
        {children}
      </span>
    </div>
  );
}

export function Numbers({
  namer,
  now,
  runsThisWeek,
}: {
  namer: Namer;
  now: Date;
  runsThisWeek: number | null | undefined;
}) {
  const { all, numbers, openEpisode } = useMemory();
  const [open, setOpen] = useState(false);
  const listId = useId();
  const denials = denialsFigure(numbers);
  const list = numbers?.denialList ?? [];
  const count = Number(numbers?.denials) || 0;
  const more = hiddenDenials(numbers);

  return (
    <div className="pm-memnumbers">
      <div className="pm-memnumbers__row">
        <FigureCard title="Learned this week" figure={learnedThisWeek(all, namer.agentName, now)} />
        <FigureCard title="Recalled per run" figure={recalledPerRun(numbers, runsThisWeek)} />
        <FigureCard title="Denials on record" figure={denials}>
          {count > 0 && (
            <>
              {" "}
              <button
                type="button"
                className="pm-memlink"
                aria-expanded={open}
                aria-controls={listId}
                onClick={() => setOpen((v) => !v)}
              >
                {denialsToggle(count, open)}
              </button>
            </>
          )}
        </FigureCard>
      </div>
      {open && (
        <div className="pm-memdenials" id={listId} role="region" aria-label="Denials">
          <ul>
            {list.map((d) => {
              const line = denialLine(d, namer, now);
              return (
                <li key={`${d.runId}-${d.at}`}>
                  {line.text}
                  {line.episode && (
                    <>
                      {" "}
                      <button
                        type="button"
                        className="pm-memlink"
                        onClick={() => openEpisode(line.episode!.id)}
                      >
                        {line.episode.text}
                      </button>
                    </>
                  )}
                </li>
              );
            })}
          </ul>
          {more && <p className="pm-memdenials__more">{more}</p>}
          <p className="pm-memdenials__note">{DENIAL_NOTE}</p>
        </div>
      )}
    </div>
  );
}

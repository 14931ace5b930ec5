// The Work view's board and calendar, as it renders them for the Team scope and a project.
import type { ComponentType } from "react";
import type { TeamViewProps } from "../view/teamView";
import { Board } from "./Board";
import { Calendar } from "./Calendar";

export const BoardView: ComponentType<TeamViewProps> = Board;
export const CalendarView: ComponentType<TeamViewProps> = Calendar;

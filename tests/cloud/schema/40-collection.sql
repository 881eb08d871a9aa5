-- The personal collection ("Mis notas": notes and links a person keeps, from any device), its
-- remote procedures, the change messages it broadcasts on the owner's channel, and the history of
-- the notes chat. Rows belong to one profile and the institution of that profile (none for a
-- profile without one); a user reads and changes the rows of its own profiles only. The
-- procedures run as the caller, so the same row rules decide what they see and change.

-- The profile is one of the user's, and the institution that profile's (both may be null).
create function public.owns_profile_row(profile uuid, institution uuid) returns boolean
language sql stable security definer set search_path = public
as $$
  select exists (
    select 1 from public.rq_users
    where id = profile and auth_id = auth.uid() and institution_id is not distinct from institution
  )
$$;
revoke all on function public.owns_profile_row(uuid, uuid) from public;
grant execute on function public.owns_profile_row(uuid, uuid) to authenticated;

create table public.tessaro_items (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references public.rq_users (id) on delete cascade,
  institution_id uuid references public.rq_institutions (id),
  kind text not null check (kind in ('note', 'link')),
  content text,
  url text,
  summary text,
  tags text[] not null default '{}',
  is_task boolean not null default false,
  is_event boolean not null default false,
  is_important boolean not null default false,
  event_date timestamptz,
  duration_ms integer,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp()
);

create index tessaro_items_owner on public.tessaro_items (user_id, institution_id, created_at desc);

alter table public.tessaro_items enable row level security;
grant select, insert, update, delete on public.tessaro_items to authenticated;

create policy "owners read their items" on public.tessaro_items
  for select to authenticated
  using (user_id in (select public.my_profile_ids()));

create policy "owners add their items" on public.tessaro_items
  for insert to authenticated
  with check (public.owns_profile_row(user_id, institution_id));

create policy "owners change their items" on public.tessaro_items
  for update to authenticated
  using (user_id in (select public.my_profile_ids()))
  with check (public.owns_profile_row(user_id, institution_id));

create policy "owners remove their items" on public.tessaro_items
  for delete to authenticated
  using (user_id in (select public.my_profile_ids()));

-- Every change of an item, from any device or from the control port, is told on the owner's
-- channel; clients reload their list on it.
create function public.tessaro_items_changed() returns trigger
language plpgsql
as $$
declare
  item public.tessaro_items;
begin
  if tg_op = 'DELETE' then item := old; else item := new; end if;
  perform realtime.send(
    jsonb_build_object(
      'kind', item.kind,
      'action', case tg_op when 'INSERT' then 'added' when 'UPDATE' then 'changed' else 'deleted' end,
      'id', item.id
    ),
    'cambio',
    'tessaro:usuario:' || item.user_id,
    true
  );
  return null;
end
$$;

create trigger tessaro_items_changed after insert or update or delete on public.tessaro_items
  for each row execute function public.tessaro_items_changed();

-- A user may join the channel of each of its profiles, and no other.
create function realtime.can_subscribe(topic text) returns boolean
language sql stable
as $$
  select coalesce(
    substring(topic from '^tessaro:usuario:([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})$')::uuid in (select public.my_profile_ids()),
    false
  )
$$;
grant execute on function realtime.can_subscribe(text) to authenticated;

-- The caller's profiles, those with an institution first, oldest first: the first row is the
-- profile the page signs in with.
create function public.tessaro_yo() returns table (user_id uuid, institution_id uuid)
language sql stable
as $$
  select u.id, u.institution_id from public.rq_users u
   where u.auth_id = auth.uid()
   order by u.institution_id is null, u.created_at, u.id
$$;

-- The caller's profile within the institution (none: null), or an insufficient-privilege error.
create function public.tessaro_owner(p_institution_id uuid) returns uuid
language plpgsql stable
as $$
declare
  owner uuid;
begin
  select u.id into owner from public.rq_users u
   where u.auth_id = auth.uid() and u.institution_id is not distinct from p_institution_id
   order by u.created_at, u.id
   limit 1;
  if owner is null then
    raise exception using errcode = '42501', message = 'no profile of this account belongs to that institution';
  end if;
  return owner;
end
$$;

create function public.tessaro_listar(p_institution_id uuid default null) returns setof public.tessaro_items
language plpgsql stable
as $$
declare
  owner uuid := public.tessaro_owner(p_institution_id);
begin
  return query
    select * from public.tessaro_items
     where user_id = owner and institution_id is not distinct from p_institution_id
     order by created_at desc, id;
end
$$;

-- A web address as the collection keeps links: http or https, no blanks.
create function public.tessaro_is_web_address(value text) returns boolean
language sql immutable
as $$
  select value ~* '^https?://[^\s/?#]+\S*$'
$$;

-- Adds a text: a lone web address becomes a link, anything else a note.
create function public.tessaro_agregar(p_texto text, p_institution_id uuid default null) returns setof public.tessaro_items
language plpgsql volatile
as $$
declare
  text_value text := btrim(coalesce(p_texto, ''), E' \t\r\n');
  is_link boolean;
begin
  if text_value = '' then
    raise exception using errcode = '22023', message = 'there is no text to add';
  end if;
  is_link := public.tessaro_is_web_address(text_value);
  if char_length(text_value) > (case when is_link then 2000 else 20000 end) then
    raise exception using errcode = '22001', message = 'the text is too long';
  end if;
  return query
    insert into public.tessaro_items (user_id, institution_id, kind, content, url)
    values (
      public.tessaro_owner(p_institution_id), p_institution_id,
      case when is_link then 'link' else 'note' end,
      case when is_link then null else text_value end,
      case when is_link then text_value end
    )
    returning *;
end
$$;

-- Changes a note's text, or a link's title and address.
create function public.tessaro_editar(p_id uuid, p_texto text, p_url text default null) returns setof public.tessaro_items
language plpgsql volatile
as $$
declare
  item public.tessaro_items;
begin
  select * into item from public.tessaro_items where id = p_id for update;
  if not found then
    raise exception using errcode = 'P0002', message = 'the item does not exist';
  end if;
  if item.kind = 'link' then
    if p_url is null or not public.tessaro_is_web_address(p_url) then
      raise exception using errcode = '22023', message = 'the address is not a web address';
    end if;
    if char_length(p_url) > 2000 or char_length(coalesce(p_texto, '')) > 2000 then
      raise exception using errcode = '22001', message = 'the title or the address is too long';
    end if;
    return query
      update public.tessaro_items
         set content = nullif(p_texto, ''), url = p_url, updated_at = clock_timestamp()
       where id = p_id
      returning *;
  else
    if p_texto is null or p_texto ~ '^\s*$' then
      raise exception using errcode = '22023', message = 'a note needs a text';
    end if;
    if char_length(p_texto) > 20000 then
      raise exception using errcode = '22001', message = 'the text is too long';
    end if;
    return query
      update public.tessaro_items
         set content = p_texto, updated_at = clock_timestamp()
       where id = p_id
      returning *;
  end if;
end
$$;

-- Deleting an item that is already gone succeeds: what the caller wanted holds.
create function public.tessaro_borrar(p_id uuid) returns void
language sql volatile
as $$
  delete from public.tessaro_items where id = p_id
$$;

revoke all on function public.tessaro_yo(), public.tessaro_owner(uuid), public.tessaro_listar(uuid),
  public.tessaro_agregar(text, uuid), public.tessaro_editar(uuid, text, text), public.tessaro_borrar(uuid)
  from public;
grant execute on function public.tessaro_yo(), public.tessaro_owner(uuid), public.tessaro_listar(uuid),
  public.tessaro_agregar(text, uuid), public.tessaro_editar(uuid, text, text), public.tessaro_borrar(uuid)
  to authenticated;

-- The notes chat's conversation, per owner and institution.
create table public.notes_chat_messages (
  id uuid primary key default gen_random_uuid(),
  teacher_id uuid not null references public.rq_users (id) on delete cascade,
  institution_id uuid references public.rq_institutions (id),
  role text not null,
  content text not null,
  created_at timestamptz not null default clock_timestamp()
);

create index notes_chat_messages_owner on public.notes_chat_messages (teacher_id, institution_id, created_at);

alter table public.notes_chat_messages enable row level security;
grant select, insert on public.notes_chat_messages to authenticated;

create policy "owners read their chat" on public.notes_chat_messages
  for select to authenticated
  using (teacher_id in (select public.my_profile_ids()));

create policy "owners add to their chat" on public.notes_chat_messages
  for insert to authenticated
  with check (public.owns_profile_row(teacher_id, institution_id));

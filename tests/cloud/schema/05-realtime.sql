-- What the service's realtime part keeps in the database: realtime.send() hands a broadcast to
-- the realtime server (lib/routes/realtime.mjs listens on the notification channel below and
-- sends it to every client joined to the topic), once the transaction that sent it commits.
-- Which topics a user may join is decided by realtime.can_subscribe(), which the areas that own
-- topics define (schema/40-collection.sql).

create schema realtime;
grant usage on schema realtime to anon, authenticated, service_role;

create function realtime.send(payload jsonb, event text, topic text, private boolean default true) returns void
language sql volatile
as $$
  select pg_notify('corvela_realtime', json_build_object(
    'topic', topic, 'event', event, 'payload', payload, 'private', private
  )::text)
$$;

revoke all on function realtime.send(jsonb, text, text, boolean) from public;
grant execute on function realtime.send(jsonb, text, text, boolean) to authenticated, service_role;
